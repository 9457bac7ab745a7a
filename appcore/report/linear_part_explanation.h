#pragma once

// What changed in a linear part, from both curves' first harmonic: a resistance across it, its
// capacitance, or its resistance where noise hides the straight line.

#include <optional>

#include "appcore/report/curve_explanation.h"

namespace tarvel::appcore::report {

// Whether both curves are a linear part's: their first harmonic leaves next to nothing of
// them. Such a loop is an ellipse, whose area grows or shrinks with a capacitance depending on
// the probe's resistance; only linear_part_change reads it the right way round.
bool both_linear(const CurvePoints& reference, const CurvePoints& test, const FullScale& scale);

// Absent when the curves are not both a linear part's, or noise hides either axis, or nothing
// changed beyond the tolerances.
std::optional<Explanation> linear_part_change(const CurvePoints& reference, const CurvePoints& test,
                                              const core::MeasurementSettings& settings,
                                              const FullScale& scale);

}  // namespace tarvel::appcore::report
