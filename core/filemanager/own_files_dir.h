#pragma once

// Where the files that the program writes on its own (test plans, screenshots) go when this
// user may not write into the program directory, as in an installation shared by all users.

#include <QString>
#include <optional>

namespace tarvel::core {

// The user's data directory (core/user_data_dir.h), created when missing, when the program
// directory is not writable; no value where it is (a run tree), so that the program keeps its
// files where it always has. Should it not be creatable, the writes into it fail with errors
// that name it.
std::optional<QString> own_files_data_dir();
// Where the program writes on its own: the user's data directory where there is one, else the
// program directory.
QString own_files_dir();

}  // namespace tarvel::core
