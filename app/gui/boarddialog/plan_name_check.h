#pragma once

#include <QString>

namespace tarvel::app {

// Whether `name` can be a file name in the plan directory of any drive: no path separators,
// no characters that FAT file systems refuse, no control characters, not "." or "..".
bool is_valid_plan_name(const QString& name);

}  // namespace tarvel::app
