#pragma once

// What a difference between a test curve and its reference curve looks like, in the words of
// a repair technician, each with the figure that shows it: an open or a short (or one that is
// gone), a changed resistance, a changed capacitance or a resistor across it, a changed loop,
// a junction reversed or with its knee moved, or a shape that none of these fits.

#include <QString>
#include <cstddef>
#include <optional>

#include "appcore/report/curve_features.h"
#include "core/elements/measurement_settings.h"

namespace tarvel::appcore::report {

enum class DifferenceKind {
    SAME,
    OPEN,
    SHORT,
    OPEN_REMOVED,   // the reference carries next to no current, the test curve does
    SHORT_REMOVED,  // the reference has next to no voltage, the test curve has
    RESISTANCE_LOWER,
    RESISTANCE_HIGHER,
    CAPACITANCE_LOWER,
    CAPACITANCE_HIGHER,
    PARALLEL_RESISTANCE,  // a part leaks through a resistance across it that it did not have
    LOOP_LARGER,          // a loop that is no capacitor's
    LOOP_SMALLER,
    KNEE_SHIFT,
    REVERSED,  // a junction that conducts the other way
    SHAPE_DIFFERS,
    MATCHES_OTHER_PIN,  // the test curve passes against another pin's reference
};

struct Explanation {
    DifferenceKind kind;
    // The number the text states: a ratio, volts, milliamperes, ohms or a percentage; 0 when
    // the text gives only a reason.
    double figure;
    QString text;  // such as "resistance 0.48 × reference" or "knee shifted +0.21 V"
};

// Fewer points than this make no loop whose shape could be told.
constexpr std::size_t MIN_CURVE_POINTS = 5;

// Why a curve measured with `settings` cannot be explained, such as "has 2 finite points,
// fewer than 5" or "reaches 1e+308 V, beyond 10 × the probe's 5 V": too few points, or values
// far beyond the probe's open-circuit voltage or short-circuit current, which no probe
// measures. Absent when it can be.
std::optional<QString> curve_fault(const CurvePoints& points,
                                   const core::MeasurementSettings& settings);

// Both curves as their finite points, measured with `settings`, whose probe amplitude and
// internal resistance give the full scale that "next to nothing" is judged on. A curve with a
// fault, or curves with no full scale to judge on, differ in shape for the reason given.
Explanation explain_difference(const CurvePoints& reference, const CurvePoints& test,
                               const core::MeasurementSettings& settings);

// A resistance `ratio` times the reference's, lower or higher; absent when the ratio lies
// within the tolerance of an unchanged resistance.
std::optional<Explanation> resistance_change(double ratio);

// For a pair of curves that differ in a way explain_difference finds nothing specific in
// (a failing score on curves it calls the same): how far apart they lie and where, such as
// "shape differs: 6.2 % of full scale apart, most at +0.64 V, 1.2 mA".
Explanation shape_difference(const CurvePoints& reference, const CurvePoints& test,
                             const core::MeasurementSettings& settings);

}  // namespace tarvel::appcore::report
