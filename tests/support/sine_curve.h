#pragma once

// A smooth closed loop for the curve-processing tests and benchmarks: `points` points over one
// turn, the voltage a 0.8 V sine and the current a 1 mA cosine, the last point on the first.

#include <cmath>
#include <vector>

#include "core/elements/iv_curve.h"

namespace tarvel::test {

inline core::IVCurve sine_curve(int points) {
    std::vector<double> currents;
    std::vector<double> voltages;
    for (int k = 0; k < points; ++k) {
        const double phase = 2 * M_PI * k / (points - 1);
        voltages.push_back(0.8 * std::sin(phase));
        currents.push_back(1e-3 * std::cos(phase));
    }
    return core::IVCurve(currents, voltages);
}

}  // namespace tarvel::test
