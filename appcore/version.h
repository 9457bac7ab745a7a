#pragma once

namespace tarvel::appcore {

// The program's version, shown in the main window's title and by both programs' --version;
// set by the project's CMake version.
inline constexpr const char* version = TARVEL_VERSION;

}  // namespace tarvel::appcore
