#pragma once

// A reference curve and a test curve drawn as the program's plot draws them, as inline SVG:
// axes symmetric about the origin with the half-ranges of the pin's modes, voltage in volts to
// the right, current in milliamperes upwards, grid and axis cross, each curve a closed loop in
// the plot's colours (reference red, test blue). Curves beyond the scale are clipped.

#include <QString>

#include "app/product/plot_scale.h"
#include "core/elements/iv_curve.h"

namespace tarvel::report {

QString curve_plot_svg(const core::IVCurve& reference, const core::IVCurve& test,
                       const app::PlotHalfWidths& scale);

}  // namespace tarvel::report
