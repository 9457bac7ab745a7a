#pragma once

// Whether two paths name one file: after resolving relative paths, "..", symbolic links and,
// for files that exist, hard links. A path whose file does not exist yet names the file it
// would create.

#include <QString>

namespace tarvel::cli {

bool same_file(const QString& a, const QString& b);

}  // namespace tarvel::cli
