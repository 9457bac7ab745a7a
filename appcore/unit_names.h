#pragma once

// The names of the units curves are stored in, as exported curves and the plot's export
// header name them.

namespace tarvel::appcore {

inline constexpr const char* VOLTAGE_UNIT = "V";
inline constexpr const char* CURRENT_UNIT = "A";

}  // namespace tarvel::appcore
