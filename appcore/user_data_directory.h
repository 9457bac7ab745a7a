#pragma once

// Where the program keeps what a user makes and must find again: "$XDG_DATA_HOME/tarvel-k/"
// ("~/.local/share/tarvel-k/" when the variable is not set).

#include <QString>

namespace tarvel::appcore {

// The path, without creating it.
QString user_data_directory();

}  // namespace tarvel::appcore
