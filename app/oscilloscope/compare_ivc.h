#pragma once

// The application's comparison of a reference curve with a test curve: the comparison
// library's noise thresholds follow the voltage and current modes the pair was measured with.

#include <map>
#include <optional>
#include <utility>

#include "app/product/modes.h"
#include "core/elements/iv_curve.h"

namespace tarvel::app {

using ModePair = std::pair<Voltage, Current>;

// Noise thresholds by modes: volts and amperes. A pair missing from a table takes the default
// of that table.
extern const std::map<ModePair, double> VOLTAGE_THRESHOLDS;
extern const std::map<ModePair, double> CURRENT_THRESHOLDS;
constexpr double DEFAULT_VOLTAGE_THRESHOLD = 0.6;
constexpr double DEFAULT_CURRENT_THRESHOLD = 0.0002;

struct NoiseThresholds {
    double voltage;  // V
    double current;  // A
};

NoiseThresholds noise_thresholds(Voltage voltage, Current current);

// The score of the pair, 0 for equal curves up to 1. An absent curve, a curve without any
// finite point and a score that is not a number are ValueErrors: such a pair has no score. A
// comparison library that cannot be loaded fails every call with its OSError.
double compare_ivc(const std::optional<core::IVCurve>& reference_curve,
                   const std::optional<core::IVCurve>& test_curve, Voltage voltage,
                   Current current);

// The score as the operator sees it: 100 times the score as a whole number, truncated
// toward zero; absent for a score that is not a number (shown as "-").
std::optional<int> score_percent(double score);

}  // namespace tarvel::app
