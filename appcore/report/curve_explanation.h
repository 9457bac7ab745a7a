#pragma once

// What a difference between a test curve and its reference curve looks like, in the words of
// a repair technician, each with the figure that shows it: an open or a short, a changed
// resistance, a changed loop (a capacitance), a moved junction knee, or a shape that none of
// these fits.

#include <QString>

#include "appcore/report/curve_features.h"
#include "core/elements/measurement_settings.h"

namespace tarvel::appcore::report {

enum class DifferenceKind {
    SAME,
    OPEN,
    SHORT,
    RESISTANCE_LOWER,
    RESISTANCE_HIGHER,
    LOOP_LARGER,
    LOOP_SMALLER,
    KNEE_SHIFT,
    SHAPE_DIFFERS,
};

struct Explanation {
    DifferenceKind kind;
    double figure;  // the number the text states: a ratio, volts, milliamperes or a percentage
    QString text;   // such as "resistance 0.48 × reference" or "knee shifted +0.21 V"
};

// Both curves as their finite points (at least 2 each), measured with `settings`, whose probe
// amplitude and internal resistance give the full scale that "next to nothing" is judged on.
Explanation explain_difference(const CurvePoints& reference, const CurvePoints& test,
                               const core::MeasurementSettings& settings);

}  // namespace tarvel::appcore::report
