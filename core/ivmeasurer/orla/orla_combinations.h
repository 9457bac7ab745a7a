#pragma once

// Which probe amplitudes the Orla device takes at a probe frequency, and which internal
// resistances at an amplitude. Settings are checked against these tables before they reach
// the device.

#include <string>
#include <vector>

#include "core/elements/measurement_settings.h"

namespace tarvel::core::orla {

// The amplitudes (V) allowed at a probe frequency (Hz).
const std::vector<double>& allowed_voltages(double probe_frequency);
// The internal resistances (ohms) allowed at an amplitude; empty for an amplitude that is not
// allowed at any frequency.
const std::vector<double>& allowed_resistances(double voltage);

// "(1, 1.5, 2)"; a single value is followed by a comma: "(100,)".
std::string allowed_values_text(const std::vector<double>& values);

// ValueError naming the amplitude or the resistance that is not allowed, and the allowed ones.
void check_combination(const MeasurementSettings& settings);

}  // namespace tarvel::core::orla
