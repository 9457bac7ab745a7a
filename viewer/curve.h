#pragma once

// The record a plotted curve draws: point i is (voltages[i], currents[i]) in volts and amperes.
// Unlike IVCurve it checks nothing, so the plot can be handed whatever a measurer produced.

#include <vector>

#include "core/elements/iv_curve.h"

namespace tarvel::viewer {

struct Curve {
    Curve() = default;
    Curve(std::vector<double> voltages_, std::vector<double> currents_)
        : voltages(std::move(voltages_)), currents(std::move(currents_)) {}
    // Lets the plot take a measured curve wherever it takes a Curve.
    Curve(const core::IVCurve& curve) : voltages(curve.voltages), currents(curve.currents) {}
    Curve(core::IVCurve&& curve)
        : voltages(std::move(curve.voltages)), currents(std::move(curve.currents)) {}

    std::vector<double> voltages;
    std::vector<double> currents;
};

}  // namespace tarvel::viewer
