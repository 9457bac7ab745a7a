#pragma once

// One channel's last curve as it crosses from the measurer thread to the GUI thread: the
// currents and voltages of an IVCurve, or the empty pair for no curve.

#include <vector>

#include "core/elements/iv_curve.h"

namespace tarvel::app {

struct ChannelCurve {
    std::vector<double> currents;
    std::vector<double> voltages;

    static ChannelCurve from_curve(const core::IVCurve& curve) {
        return {curve.currents, curve.voltages};
    }
    // What an unfrozen channel shows after a failed step.
    static ChannelCurve zero() { return {{0.0, 0.0}, {0.0, 0.0}}; }

    bool is_empty() const { return currents.empty() && voltages.empty(); }
    bool operator==(const ChannelCurve& other) const {
        return currents == other.currents && voltages == other.voltages;
    }
    bool operator!=(const ChannelCurve& other) const { return !(*this == other); }
};

}  // namespace tarvel::app
