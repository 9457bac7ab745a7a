/*
 * Holds the settings of a measurement, reads them from JSON and writes them back. Reading passes
 * plain doubles to the constructor, which is where the two whole-number fields are cut and
 * range-checked, so values from JSON and from code obey the same rule.
 */
#include "core/elements/measurement_settings.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/errors.h"

namespace tarvel::core {
namespace {

int truncate_whole(double value, const char* field) {
    const double truncated = std::trunc(value);
    // NaN compares false with both limits, so it would slip through without the isfinite test.
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min() ||
        truncated > std::numeric_limits<int>::max()) {
        throw ValueError(std::string(field) + " is out of range: " + std::to_string(value));
    }
    return static_cast<int>(truncated);
}

}  // namespace

MeasurementSettings::MeasurementSettings(double sampling_rate_, double internal_resistance_,
                                         double max_voltage_, double probe_signal_frequency_,
                                         std::optional<double> precharge_delay_)
    : sampling_rate(truncate_whole(sampling_rate_, "sampling_rate")),
      internal_resistance(internal_resistance_),
      max_voltage(max_voltage_),
      probe_signal_frequency(truncate_whole(probe_signal_frequency_, "probe_signal_frequency")),
      precharge_delay(precharge_delay_) {}

MeasurementSettings MeasurementSettings::create_from_json(const JsonView& object) {
    // Stays a double until the constructor; narrowing it here would bypass the range check.
    const double rate = json_number(json_required(object, "sampling_rate"), "sampling_rate");
    const double resistance =
        json_number(json_required(object, "internal_resistance"), "internal_resistance");
    const double voltage = json_number(json_required(object, "max_voltage"), "max_voltage");
    const double frequency =
        json_number(json_required(object, "probe_signal_frequency"), "probe_signal_frequency");
    std::optional<double> precharge;
    if (const auto value = json_optional(object, "precharge_delay")) {
        precharge = json_number(*value, "precharge_delay");
    }
    return MeasurementSettings(rate, resistance, voltage, frequency, precharge);
}

Json MeasurementSettings::to_json() const {
    Json object = json_object_for(5);
    object["sampling_rate"] = sampling_rate;
    object["internal_resistance"] = internal_resistance;
    object["max_voltage"] = max_voltage;
    object["probe_signal_frequency"] = probe_signal_frequency;
    json_set_optional(object, "precharge_delay", precharge_delay);
    JsonConvertible::remove_unused(object);
    return object;
}

// Doubles compare exactly, without a tolerance. Pin relies on this to match a test curve to its
// reference, so the slightest difference in voltage or resistance keeps them apart.
bool MeasurementSettings::operator==(const MeasurementSettings& other) const {
    return sampling_rate == other.sampling_rate &&
           internal_resistance == other.internal_resistance && max_voltage == other.max_voltage &&
           probe_signal_frequency == other.probe_signal_frequency &&
           precharge_delay == other.precharge_delay;
}

}  // namespace tarvel::core
