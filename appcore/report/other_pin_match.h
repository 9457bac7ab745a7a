#pragma once

// A failing pin whose test curve passes against the reference of another pin of its element:
// the probe was on that pin, or the two pins are swapped. Its row names that pin, so that a
// technician looks at the wiring or the probe rather than at the part.

#include <vector>

#include "appcore/report/board_comparison.h"

namespace tarvel::appcore::report {

// Rewrites the explanation of each failing pin that matches another pin's reference better
// than `threshold`, to "matches the reference of pin 2 (against its own: ...)".
void find_other_pin_matches(std::vector<PinReport>& pins, double threshold);

}  // namespace tarvel::appcore::report
