#pragma once

// What changed in a junction (a diode): turned round, leaking through a resistance across it,
// or its knee moved. Each is absent when the curves do not show it.

#include <optional>

#include "appcore/report/curve_explanation.h"

namespace tarvel::appcore::report {

// A junction that conducts one way in the reference and the other way in the test.
std::optional<Explanation> reversed_junction(const CurvePoints& reference, const CurvePoints& test,
                                             const FullScale& scale);

// Where the reference blocks, the test curve carries a current that grows with the voltage.
std::optional<Explanation> junction_leak(const CurvePoints& reference, const CurvePoints& test,
                                         const CurveFeatures& test_features,
                                         const FullScale& scale);

// The knee moved along the voltage axis, and the move explains most of the difference.
std::optional<Explanation> moved_knee(const CurvePoints& reference, const CurvePoints& test,
                                      const FullScale& scale);

}  // namespace tarvel::appcore::report
