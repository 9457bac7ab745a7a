#pragma once

// Figures of one measured curve that explain how it differs from another: its peaks, the
// conductance of the straight line through the origin that fits it best, its loop area and
// the voltage of its knee. Points that are not finite are left out of every figure.

#include <optional>
#include <utility>
#include <vector>

#include "core/elements/iv_curve.h"

namespace tarvel::appcore::report {

// (volts, amperes) in sampling order.
using CurvePoints = std::vector<std::pair<double, double>>;

CurvePoints finite_points(const core::IVCurve& curve);

struct CurveFeatures {
    double peak_voltage = 0;    // largest |V|, V
    double peak_current = 0;    // largest |I|, A
    double conductance = 0;     // slope of the line through the origin fitted to I(V), S
    double line_deviation = 0;  // RMS distance from that line relative to the RMS current
    double loop_area = 0;       // area enclosed by the closed loop, V*A
};

CurveFeatures curve_features(const CurvePoints& points);

// The mean voltage at which the closed loop crosses the current `level` (a positive level on
// the forward branch, a negative one on the reverse), or absent when it never does.
std::optional<double> knee_voltage(const CurvePoints& points, double level);

// How far apart two curves lie when the reference is moved by `shift` volts along the voltage
// axis: the RMS distance from each point of either curve to the nearest segment of the other's
// closed loop, in units of `volts` and `amperes` on the two axes. Measured as a distance, not
// as a current by voltage, so that steep parts such as a knee count as much as flat ones and a
// move either way is seen over both curves' whole range.
double loop_distance(const CurvePoints& reference, const CurvePoints& test, double shift,
                     double volts, double amperes);

}  // namespace tarvel::appcore::report
