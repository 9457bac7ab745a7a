#pragma once

#include <QString>

namespace tarvel::app {

// `path` with a leading "~" standing for the user's home directory.
QString expand_user(const QString& path);

}  // namespace tarvel::app
