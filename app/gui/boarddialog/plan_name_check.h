#pragma once

#include <QString>

namespace tarvel::app {

// The most bytes a file name may take on the file systems of flash drives and desktops.
constexpr int MAX_PLAN_FILE_NAME_BYTES = 255;

enum class PlanNameVerdict { VALID, BAD_CHARACTERS, TOO_LONG };

// Whether `name` can be a file name in the plan directory of any drive: no path separators,
// no characters that FAT file systems refuse, no control characters, not "." or "..", and
// short enough with ".uzf" appended (unless it ends so already) for every file system.
PlanNameVerdict check_plan_name(const QString& name);

// `name` with ".uzf" appended unless it ends with it in any letter case.
QString with_plan_extension(const QString& name);

}  // namespace tarvel::app
