/*
 * Computes in closed form the current and voltage samples that a simulated resistor or capacitor
 * shows behind a series internal resistance. The settings and the model are checked first, then
 * the sample count, time step and noise amplitudes are fixed, and one loop fills both arrays point
 * by point.
 */
#include "core/ivmeasurer/virtual_curve_model.h"

#include <cmath>
#include <vector>

#include "core/errors.h"
#include "core/random_source.h"

namespace tarvel::core {

IVCurve compute_virtual_curve(const VirtualComponent& component,
                              const MeasurementSettings& settings) {
    const double amplitude = settings.max_voltage;
    const double resistance = settings.internal_resistance;
    const double frequency = settings.probe_signal_frequency;
    const double nominal = component.nominal;
    if (frequency <= 0) {
        throw ValueError("Probe signal frequency should be positive, got " +
                         std::to_string(settings.probe_signal_frequency));
    }
    const bool resistor = component.model == "resistor";
    if (!resistor && component.model != "capacitor") {
        throw NotImplementedError("Unknown virtual measurer model '" + component.model + "'");
    }
    // At a sampling rate of 10000 and a frequency of 100 this gives 100 samples with a step of 1 /
    // (100 * 99), so sample 99 falls one full period after sample 0.
    const double samples = std::floor(settings.sampling_rate / frequency);
    // A zero or negative count becomes 0 before the cast, and a single sample gets step 0 instead
    // of a division by zero.
    const std::size_t n = samples > 0 ? static_cast<std::size_t>(samples) : 0;
    const double step = n > 1 ? 1.0 / (frequency * static_cast<double>(n - 1)) : 0.0;
    const double omega = 2 * M_PI * frequency;

    // Capacitor: series RC driven by the probe; the charge amplitude and the lag of the
    // current behind the source.
    const double impedance = std::hypot(1.0 / (omega * nominal), resistance);
    const double charge = amplitude / (omega * impedance);
    const double lag = std::atan(omega * nominal * resistance);

    const double voltage_noise = amplitude * component.noise_factor;
    // The added 100 keeps the current noise finite when the internal resistance is zero.
    const double current_noise = amplitude / (resistance + 100) * component.noise_factor;

    std::vector<double> currents(n);
    std::vector<double> voltages(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double angle = component.phase + omega * step * static_cast<double>(k);
        double v = 0;
        double i = 0;
        if (resistor) {
            v = amplitude * std::sin(angle) * nominal / (nominal + resistance);
            i = v / nominal;
        } else {
            v = charge / nominal * std::cos(angle - lag);
            i = omega * charge * std::sin(angle - lag);
        }
        voltages[k] = v + voltage_noise * random_uniform(-1, 1);
        currents[k] = i + current_noise * random_uniform(-1, 1);
    }
    return IVCurve(std::move(currents), std::move(voltages));
}

}  // namespace tarvel::core
