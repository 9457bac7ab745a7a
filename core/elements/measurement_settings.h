#pragma once

// How a curve is measured: sampling rate and probe frequency in Hz, internal resistance in
// ohms (it selects the current range), probe amplitude in volts, optional precharge in seconds.

#include <optional>

#include "core/elements/json_convertible.h"

namespace tarvel::core {

class MeasurementSettings {
  public:
    // The two whole-number fields are truncated toward zero (10000.0 -> 10000, 2.7 -> 2).
    MeasurementSettings(double sampling_rate, double internal_resistance, double max_voltage,
                        double probe_signal_frequency,
                        std::optional<double> precharge_delay = std::nullopt);

    static MeasurementSettings create_from_json(const JsonView& object);
    Json to_json() const;

    bool operator==(const MeasurementSettings& other) const;
    bool operator!=(const MeasurementSettings& other) const { return !(*this == other); }

    int sampling_rate;
    double internal_resistance;
    double max_voltage;
    int probe_signal_frequency;
    std::optional<double> precharge_delay;
};

}  // namespace tarvel::core
