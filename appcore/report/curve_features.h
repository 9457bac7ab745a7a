#pragma once

// Figures of one measured curve that explain how it differs from another: its peaks, the
// conductance of the straight line through the origin that fits it best, its loop area and
// the voltage of its knee. Points that are not finite are left out of every figure.

#include <complex>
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

// The probe's open-circuit voltage and short-circuit current: the scale on which "next to
// nothing" and every distance between curves are judged.
struct FullScale {
    double voltage;  // V
    double current;  // A
};

// Whether a ratio of two measures lies outside 1 / tolerance to tolerance (or is no number).
bool ratio_changed(double ratio, double tolerance);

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

// A curve as a linear part would give it under a sinusoidal probe signal: the points taken as
// one period sampled evenly in time, as every measurer delivers them, and reduced to their
// first harmonic. A linear part's current and voltage are both sinusoids of the probe's
// frequency, so their ratio is the part's admittance, whatever the probe's internal resistance.
struct FirstHarmonic {
    // I1 / V1 in siemens: the real part the conductance, the imaginary part the susceptance
    // (positive when the current leads, as through a capacitor, in a curve whose points run
    // forward in time).
    std::complex<double> admittance;
    // How much of the curve the harmonic leaves unexplained, as an RMS share of the curve in
    // units of `volts` and `amperes`: near 0 for a linear part, large for a junction.
    double distortion;
    // How well the noise lets each axis's harmonic amplitude be known: the RMS of what it
    // leaves on that axis over its own RMS, shrunk by the square root of the point count, a
    // relative error. Near 1 or above, the axis holds nothing but noise.
    double voltage_error;
    double current_error;
};

// Absent when the curve has no voltage to speak of.
std::optional<FirstHarmonic> first_harmonic(const CurvePoints& points, double volts,
                                            double amperes);

// The point of `test` farthest from the closed loop of `reference`, in the units of
// loop_distance.
std::pair<double, double> farthest_point(const CurvePoints& reference, const CurvePoints& test,
                                         double volts, double amperes);

}  // namespace tarvel::appcore::report
