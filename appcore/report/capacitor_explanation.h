#pragma once

// What changed in a capacitor, from both curves' first harmonic: its capacitance, or a
// resistance across it.

#include <optional>

#include "appcore/report/curve_explanation.h"

namespace tarvel::appcore::report {

// Absent when the curves are not both a linear part's, or the reference is no capacitor, or
// nothing changed beyond the tolerances.
std::optional<Explanation> capacitor_change(const CurvePoints& reference, const CurvePoints& test,
                                            const core::MeasurementSettings& settings,
                                            const FullScale& scale);

}  // namespace tarvel::appcore::report
