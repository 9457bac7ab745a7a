#pragma once

// Stateless post-processing that the measurers apply to raw curves.

#include "core/elements/iv_curve.h"

namespace tarvel::core {

// Drops the first point, fits not-a-knot cubic splines through the voltages and the currents
// over the sample index (single-precision samples and parameters) and samples them at
// final_num_points evenly spaced parameters, both ends included. The given curve is unchanged.
// ValueError for fewer than 5 points or fewer than 2 requested points.
IVCurve interpolate_curve(const IVCurve& curve, int final_num_points);

// Circular moving average of both arrays, in place: sample i becomes the mean of samples
// i - h ... i + h taken around the loop, h = (kernel_size - 1) / 2. Returns the same curve.
// ValueError "kernel_size should be odd" for an even kernel; the curve is then untouched.
IVCurve& smooth_curve(IVCurve& curve, int kernel_size);

}  // namespace tarvel::core
