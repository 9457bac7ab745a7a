#pragma once

// Curves and plans for the report tests: the simulated measurer's resistor and capacitor and
// hand-made diode curves (a rounded junction and the stand-ins' ideal one), all in the modes 100Hz
// 5V 2.5mA.

#include <vector>

#include "core/elements/board.h"
#include "core/elements/iv_curve.h"
#include "core/elements/measurement_settings.h"
#include "platform/devicesim/device_table.h"

namespace tarvel::test {

core::MeasurementSettings report_settings();  // 100Hz 5V 2.5mA

// Through the simulated measurer's component model, with a little noise.
core::IVCurve resistor_curve(double ohms);
core::IVCurve capacitor_curve(double farads);
// A silicon-like junction behind the probe's internal resistance: no current below the knee
// voltage, then a steep rise.
core::IVCurve diode_curve(double knee_volts);
// The RAVO stand-ins' diode: the voltage held at the knee while current flows, with their
// 0.01 V noise.
core::IVCurve standin_diode_curve(double knee_volts);

// A resistor's curve with its voltages at ±1e308 V, as a corrupt or hostile plan may hold.
core::IVCurve huge_voltage_curve();

// The curve the RAVO stand-ins measure on `component` with `settings`: one probe period at the
// settings' sampling rate; `seed` gives its noise.
core::IVCurve standin_curve(const platform::devicesim::Component& component,
                            const core::MeasurementSettings& settings, std::uint64_t seed);

core::Measurement reference_measurement(const core::IVCurve& curve);
core::Measurement test_measurement(const core::IVCurve& curve);

// One element holding one pin per measurement list, pins 100 px apart.
core::Board board_of(const std::vector<std::vector<core::Measurement>>& pins);

}  // namespace tarvel::test
