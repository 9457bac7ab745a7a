#pragma once

namespace tarvel::app {

// The program's version, shown in the main window's title; set by the project's CMake version.
inline constexpr const char* version = TARVEL_VERSION;

}  // namespace tarvel::app
