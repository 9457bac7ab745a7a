#pragma once

// The plot's extent for a pair of modes: the half-ranges the main window asks for, never less
// than the smallest half-widths of the modes. Curve reports draw their plots on the same axes.

#include <map>
#include <utility>

#include "app/product/modes.h"

namespace tarvel::app {

struct PlotHalfWidths {
    double voltage;  // V
    double current;  // mA
};

extern const std::map<std::pair<Voltage, Current>, PlotHalfWidths> ADJUST_SCALE_TABLE;

// The larger of the table's half-range and the mode's smallest half-width, per axis.
PlotHalfWidths plot_half_widths(Voltage voltage, Current current);

}  // namespace tarvel::app
