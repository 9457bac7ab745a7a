#pragma once

// A reference curve and a test curve drawn as the program's plot draws them, as inline SVG:
// axes symmetric about the origin with the half-ranges of the pin's modes, voltage in volts to
// the right, current in milliamperes upwards, grid and axis cross, each curve a closed loop in
// the plot's colours (reference red, test blue). Curves beyond the scale are clipped. The
// axes of a scale are drawn once and reused, so that a page of many plots stays small.

#include <QString>
#include <vector>

#include "appcore/plot_scale.h"
#include "core/elements/iv_curve.h"

namespace tarvel::appcore::report {

// The axes, grid, scale numbers and titles of a plot with the given half-widths, as an SVG
// group with the given id, defined once per page and drawn under every plot of that scale.
QString plot_axes_svg(const appcore::PlotHalfWidths& scale, const QString& id);

// The good boards' curves learnt on the pin, when given, are drawn thin and grey beneath.
QString curve_plot_svg(const core::IVCurve& reference, const core::IVCurve& test,
                       const appcore::PlotHalfWidths& scale, const QString& axes_id,
                       const std::vector<const core::IVCurve*>& good_boards = {});

}  // namespace tarvel::appcore::report
