#pragma once

// Curves as an IV tester measures them: a sine probe of `amplitude` volts through the internal
// resistance `r_internal` into a component, sampled at n points over one period.

#include <cmath>
#include <vector>

namespace tarvel::test {

struct ProbeCurve {
    std::vector<double> voltages;
    std::vector<double> currents;
};

// Current through the component at the voltage across it.
enum class Component { RESISTOR, OPEN, SHORT, DIODE };

inline double probe_source(double amplitude, int i, int n, double phase) {
    const double pi = std::acos(-1.0);
    return amplitude * std::sin(2.0 * pi * i / n + phase);
}

// Diode current by the Shockley law; the operating point is found by bisection.
inline double diode_voltage(double source, double r_internal) {
    constexpr double saturation = 1e-12;
    constexpr double thermal = 0.02585;
    double lo = std::min(source, 0.0);
    double hi = std::max(source, 0.0);
    for (int step = 0; step < 200; ++step) {
        const double v = 0.5 * (lo + hi);
        const double residual = (source - v) / r_internal - saturation * std::expm1(v / thermal);
        (residual > 0.0 ? lo : hi) = v;
    }
    return 0.5 * (lo + hi);
}

inline ProbeCurve probe_curve(Component component, int n, double resistance = 0.0,
                              double amplitude = 5.0, double r_internal = 4750.0,
                              double phase = 0.0) {
    ProbeCurve curve;
    for (int i = 0; i < n; ++i) {
        const double source = probe_source(amplitude, i, n, phase);
        double v = 0.0;
        switch (component) {
            case Component::RESISTOR:
                v = source * resistance / (resistance + r_internal);
                break;
            case Component::OPEN:
                v = source;
                break;
            case Component::SHORT:
                v = 0.0;
                break;
            case Component::DIODE:
                v = diode_voltage(source, r_internal);
                break;
        }
        curve.voltages.push_back(v);
        curve.currents.push_back((source - v) / r_internal);
    }
    return curve;
}

}  // namespace tarvel::test
