#pragma once

// The kinds of board file that can be read.

namespace tarvel::core {

enum class Formats { NORMAL_Q30 = 0, NEW_Q30 = 1, DUZA = 2, DUZA_ARCHIVED = 3 };

}  // namespace tarvel::core
