/*
 * Makes curves and one-element plans for the report tests, the same on every run. Resistor and
 * capacitor curves come from the simulated measurer through component_curve, diode curves are
 * computed point by point in junction_curve, and standin_curve samples the simulated device. The
 * first two seed their noise anew on each call, so equal arguments give equal curves. The
 * measurement helpers join a curve to report_settings, and board_of lays the measurements out as
 * pins.
 */
#include "tests/appcore/report/report_fixtures.h"

#include <cmath>
#include <random>

#include "appcore/modes.h"
#include "core/ivmeasurer/virtual_curve_model.h"
#include "core/random_source.h"
#include "platform/devicesim/curve_model.h"

namespace tarvel::test {
namespace {

constexpr double NOISE = 0.01;

core::IVCurve component_curve(const char* model, double nominal) {
    // The random source lives outside this function, so it is seeded before each curve; otherwise
    // a curve would depend on those made before it.
    core::seed_random_source(7);
    return core::compute_virtual_curve({model, nominal, 0.0, NOISE}, report_settings());
}

// Forward current only, above the knee through `dynamic_resistance`; the voltage gets normal
// noise and the current the same noise through the internal resistance, as the stand-ins add.
core::IVCurve junction_curve(double knee_volts, double dynamic_resistance, double noise) {
    const core::MeasurementSettings settings = report_settings();
    constexpr int POINTS = 100;
    std::mt19937_64 random(7);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> currents;
    std::vector<double> voltages;
    for (int k = 0; k < POINTS; ++k) {
        // One sine period in 100 steps, with the 5 V peak at k = 25. For a knee of 0.6 V and 40
        // ohms behind the probe's 4750, the current there is 4.4 / 4790 = 0.92 mA and the voltage
        // 0.6 + 0.037 V.
        const double source = settings.max_voltage * std::sin(2 * M_PI * k / POINTS);
        double current = 0;
        if (source > knee_volts) {
            current = (source - knee_volts) / (settings.internal_resistance + dynamic_resistance);
        }
        const double voltage = current > 0 ? knee_volts + current * dynamic_resistance : source;
        voltages.push_back(voltage + noise * normal(random));
        currents.push_back(current + noise * normal(random) / settings.internal_resistance);
    }
    return core::IVCurve(currents, voltages);
}

}  // namespace

core::MeasurementSettings report_settings() {
    return appcore::settings_from_modes(appcore::Frequency::FREQUENCY_100HZ,
                                        appcore::Voltage::VOLTAGE_5V,
                                        appcore::Current::CURRENT_2_5MA);
}

core::IVCurve resistor_curve(double ohms) {
    return component_curve("resistor", ohms);
}

core::IVCurve capacitor_curve(double farads) {
    return component_curve("capacitor", farads);
}

core::IVCurve diode_curve(double knee_volts) {
    return junction_curve(knee_volts, 40, 0);
}

core::IVCurve standin_diode_curve(double knee_volts) {
    return junction_curve(knee_volts, 0, 0.01);
}

core::IVCurve huge_voltage_curve() {
    core::IVCurve curve = resistor_curve(1000);
    for (double& v : curve.voltages) {
        // 1e308 is still finite, so the point survives a check for finite values, but the distance
        // from -1e308 to +1e308 overflows. Signs and currents stay the resistor's.
        v = std::copysign(1e308, v);
    }
    return curve;
}

core::IVCurve standin_curve(const platform::devicesim::Component& component,
                            const core::MeasurementSettings& settings, std::uint64_t seed) {
    platform::devicesim::Probe probe;
    probe.sampling_rate = settings.sampling_rate;
    probe.probe_frequency = settings.probe_signal_frequency;
    // The cast drops a fraction: 10000 samples a second at 100 Hz give 100 points, one whole
    // period.
    probe.number_points =
        static_cast<std::uint32_t>(settings.sampling_rate / settings.probe_signal_frequency);
    probe.max_voltage = settings.max_voltage;
    probe.internal_resistance = settings.internal_resistance;
    std::vector<double> currents;
    std::vector<double> voltages;
    for (const auto& point : platform::devicesim::measure_curve(component, probe, seed)) {
        voltages.push_back(point.voltage);
        // The device model gives milliamps; the curves here are in amps.
        currents.push_back(point.current_ma / 1000.0);
    }
    return core::IVCurve(currents, voltages);
}

core::Measurement reference_measurement(const core::IVCurve& curve) {
    return core::Measurement(report_settings(), curve, std::nullopt, std::nullopt, true);
}

core::Measurement test_measurement(const core::IVCurve& curve) {
    return core::Measurement(report_settings(), curve);
}

core::Board board_of(const std::vector<std::vector<core::Measurement>>& pins) {
    std::vector<core::Pin> list;
    for (std::size_t k = 0; k < pins.size(); ++k) {
        // Pins lie at x = 50, 150, 250 and so on; an empty list gives a pin without measurements.
        list.emplace_back(50.0 + 100.0 * k, 50.0, std::nullopt, pins[k]);
    }
    return core::Board({core::Element(list)});
}

}  // namespace tarvel::test
