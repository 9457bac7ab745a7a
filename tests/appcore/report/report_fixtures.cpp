#include "tests/appcore/report/report_fixtures.h"

#include <cmath>

#include "appcore/modes.h"
#include "core/ivmeasurer/virtual_curve_model.h"
#include "core/random_source.h"

namespace tarvel::test {
namespace {

constexpr double NOISE = 0.01;

core::IVCurve component_curve(const char* model, double nominal) {
    core::seed_random_source(7);
    return core::compute_virtual_curve({model, nominal, 0.0, NOISE}, report_settings());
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
    const core::MeasurementSettings settings = report_settings();
    constexpr double DYNAMIC_RESISTANCE = 40;  // ohms above the knee
    constexpr int POINTS = 100;
    std::vector<double> currents;
    std::vector<double> voltages;
    for (int k = 0; k < POINTS; ++k) {
        const double source = settings.max_voltage * std::sin(2 * M_PI * k / POINTS);
        double current = 0;
        if (source > knee_volts) {
            current = (source - knee_volts) / (settings.internal_resistance + DYNAMIC_RESISTANCE);
        }
        currents.push_back(current);
        voltages.push_back(current > 0 ? knee_volts + current * DYNAMIC_RESISTANCE : source);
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
        list.emplace_back(50.0 + 100.0 * k, 50.0, std::nullopt, pins[k]);
    }
    return core::Board({core::Element(list)});
}

}  // namespace tarvel::test
