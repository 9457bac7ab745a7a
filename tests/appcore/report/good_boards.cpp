/*
 * Builds simulated boards whose parts vary within tolerance, so that tests can learn a spread and
 * judge further boards by it. GoodBoards::next draws a value for each row of board_parts, applies
 * the faults and passes the part to measured_curve, which samples the simulated device and has the
 * measurer's own read_curve turn the samples into a curve. The only state that changes is the
 * board counter, so a call's result depends on the seed, the settings, its arguments and how many
 * boards came before.
 */
#include "tests/appcore/report/good_boards.h"

#include <random>

#include "appcore/modes.h"
#include "core/ivmeasurer/ravo_measurer.h"
#include "platform/devicesim/curve_model.h"

namespace tarvel::test {
namespace {

namespace sim = platform::devicesim;

// The stand-ins' noise: the standard deviation of the measured voltage.
constexpr double NOISE_VOLTS = 0.01;

core::MeasurementSettings default_settings() {
    return appcore::settings_from_modes(appcore::Frequency::FREQUENCY_100HZ,
                                        appcore::Voltage::VOLTAGE_5V,
                                        appcore::Current::CURRENT_2_5MA);
}

// The curve the measurer delivers: the stand-in's samples read frame by frame and smoothed.
core::IVCurve measured_curve(const sim::Component& component,
                             const core::MeasurementSettings& settings, std::uint64_t seed) {
    // The probe and read_curve must work with the same number of points, so both take it from this
    // one conversion.
    const core::ravo::DeviceSettingsValues device = core::ravo::device_settings_values(settings);
    sim::Probe probe;
    probe.sampling_rate = device.sampling_rate;
    probe.probe_frequency = device.probe_signal_frequency;
    probe.number_points = device.number_points;
    probe.max_voltage = device.max_voltage;
    probe.internal_resistance = device.internal_resistance;
    const std::vector<sim::CurvePoint> points = sim::measure_curve(component, probe, seed);
    return core::ravo::read_curve(
        device.number_points, settings.probe_signal_frequency, false,
        [&](std::uint16_t frame, std::vector<double>& voltages, std::vector<double>& currents) {
            // Hands over one frame, with currents in milliamps; the second bound cuts the last
            // frame short when the points are no multiple of FRAME_SIZE.
            for (std::size_t k = frame * sim::FRAME_SIZE;
                 k < (frame + 1u) * sim::FRAME_SIZE && k < points.size(); ++k) {
                voltages.push_back(points[k].voltage);
                currents.push_back(points[k].current_ma);
            }
        });
}

}  // namespace

const std::vector<BoardPart>& board_parts() {
    using Kind = platform::devicesim::ComponentKind;
    // The order of the rows matters: Fault::pin indexes them, and row k becomes element k of the
    // board.
    static const std::vector<BoardPart> parts = {
        {"R1", Kind::RESISTOR, 1000, 0.02},
        {"R2", Kind::RESISTOR, 4700, 0.02},
        {"C1", Kind::CAPACITOR, 1e-6, 0.05},
        {"C2", Kind::CAPACITOR, 220e-9, 0.05},
        {"D1", Kind::DIODE, 0.65, 0.02},
        {"D2", Kind::DIODE, 0.3, 0.02},
        {"NC", Kind::OPEN, 0, 0},
        {"GND", Kind::SHORT, 0, 0},
    };
    return parts;
}

GoodBoards::GoodBoards(std::uint64_t seed) : GoodBoards(seed, default_settings()) {}

GoodBoards::GoodBoards(std::uint64_t seed, const core::MeasurementSettings& settings)
    : seed_(seed), settings_(settings) {}

core::Board GoodBoards::next(bool as_reference, const std::vector<Fault>& faults) {
    const std::uint64_t board = boards_++;
    // Each board has its own generator, so it does not depend on how many draws earlier boards
    // took. Seed 1 starts at 7919 and seed 2 at 15838, so neighbouring seeds share no board within
    // the first 7919.
    std::mt19937_64 random(seed_ * 7919 + board);
    std::uniform_real_distribution<double> within(-1.0, 1.0);
    const core::MeasurementSettings& settings = settings_;
    std::vector<core::Element> elements;
    const std::vector<BoardPart>& parts = board_parts();
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const BoardPart& part = parts[k];
        // A diode's tolerance is added in volts, the others' is a share: a draw of 0.5 makes D1
        // 0.65 + 0.01 = 0.66 V and R1 1000 × 1.01 = 1010 ohms.
        double value = part.kind == sim::ComponentKind::DIODE
                           ? part.nominal + part.tolerance * within(random)
                           : part.nominal * (1 + part.tolerance * within(random));
        for (const Fault& fault : faults) {
            // The fault changes the value already drawn and takes no draw of its own, so
            // tolerances and noise stay those of the same board without it.
            if (fault.pin == k) {
                value = part.kind == sim::ComponentKind::DIODE ? value + fault.change
                                                               : value * fault.change;
            }
        }
        const sim::Component component{part.kind, value, NOISE_VOLTS};
        core::Measurement measurement(settings, measured_curve(component, settings, random()),
                                      std::nullopt, std::nullopt,
                                      as_reference ? std::optional<bool>(true) : std::nullopt);
        elements.emplace_back(
            std::vector<core::Pin>{core::Pin(100.0 * k, 50.0, std::nullopt, {measurement})},
            part.name);
    }
    return core::Board(std::move(elements));
}

}  // namespace tarvel::test
