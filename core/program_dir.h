#pragma once

// Where the program's run-time files are: the program directory (the executable's directory
// in a run tree or an installation) plus each file's component path.

#include <QString>

namespace tarvel::core {

// The program directory. Defaults to the directory of the running executable.
QString program_dir();
// Points the program directory elsewhere (tests point it at the build root).
void set_program_dir(const QString& dir);
// program_dir() + "/" + component_path, such as "core/doc/duza.schema.json".
QString runtime_path(const QString& component_path);

}  // namespace tarvel::core
