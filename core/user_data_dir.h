#pragma once

// Where the program keeps what a user makes and must find again: "$XDG_DATA_HOME/tarvel-k/"
// ("~/.local/share/tarvel-k/" when the variable is not set).

#include <QString>

namespace tarvel::core {

// The path, without creating it.
QString user_data_dir();

}  // namespace tarvel::core
