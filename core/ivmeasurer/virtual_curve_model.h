#pragma once

// The raw curve that a simple component gives under the settings, one period of the probe
// signal, with uniform noise. The simulated measurers post-process it like a device's curve.

#include <string>

#include "core/elements/iv_curve.h"
#include "core/elements/measurement_settings.h"

namespace tarvel::core {

struct VirtualComponent {
    std::string model = "resistor";  // "resistor" or "capacitor"
    double nominal = 100;            // ohms or farads
    double phase = 0;                // start phase of the probe signal, radians
    double noise_factor = 0.05;      // relative noise amplitude
};

// sampling_rate / probe_signal_frequency samples (rounded down) at evenly spaced times from 0
// to one period, both ends included. NotImplementedError for an unknown model; ValueError for
// a probe frequency that is not positive or settings giving fewer than 2 samples.
IVCurve compute_virtual_curve(const VirtualComponent& component,
                              const MeasurementSettings& settings);

}  // namespace tarvel::core
