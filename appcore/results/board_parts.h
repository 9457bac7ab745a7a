#pragma once

// A plan that holds both the known-good curves and those of a board under test (written by a
// scan as tests) taken apart: the same elements and pins with only one kind of measurement.

#include "core/elements/board.h"

namespace tarvel::appcore::results {

core::Board reference_part(const core::Board& plan);
core::Board test_part(const core::Board& plan);

}  // namespace tarvel::appcore::results
