#pragma once

// The kinds of board file that can be read.

namespace tarvel::core {

enum class Formats { NORMAL_Q30 = 0, NEW_Q30 = 1, DUZA = 2, DUZA_ARCHIVED = 3 };

// The older instrument's kinds, whose documents are converted on reading.
inline bool is_q30(Formats kind) {
    return kind == Formats::NORMAL_Q30 || kind == Formats::NEW_Q30;
}

}  // namespace tarvel::core
