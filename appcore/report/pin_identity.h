#pragma once

// The pins of one element pair matched by what identifies them: their multiplexer output where
// both pins have one, else their board coordinates where each pin's place is its own (no other
// pin of its element within PLACE_TOLERANCE), and by order only what has neither.

#include <cstddef>
#include <vector>

#include "appcore/report/pin_pairing.h"

namespace tarvel::appcore::report {

// No partner.
constexpr std::size_t NO_PIN = static_cast<std::size_t>(-1);

struct PinMatch {
    std::vector<std::size_t> partner;  // for each reference pin, its test pin or NO_PIN
    std::vector<PairedBy> by;          // and how it was found
};

PinMatch match_pins(const std::vector<core::Pin>& reference, const std::vector<core::Pin>& test);

}  // namespace tarvel::appcore::report
