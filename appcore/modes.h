#pragma once

// The operator's measurement modes (probe frequency, voltage amplitude, current range), the
// curve state of a channel, and the fixed tables between modes and measurement settings.

#include <array>
#include <map>

#include "core/elements/measurement_settings.h"

namespace tarvel::appcore {

enum class CurveState { NORMAL = 0, FROZEN = 1 };

enum class Current { CURRENT_250UA = 0, CURRENT_2_5MA = 1, CURRENT_25MA = 2 };

// The member for 1 Hz has the highest value although it is the lowest frequency.
enum class Frequency {
    FREQUENCY_10HZ = 0,
    FREQUENCY_100HZ = 1,
    FREQUENCY_1KHZ = 2,
    FREQUENCY_10KHZ = 3,
    FREQUENCY_100KHZ = 4,
    FREQUENCY_1HZ = 5,
};

enum class Voltage { VOLTAGE_3_3V = 0, VOLTAGE_5V = 1, VOLTAGE_12V = 2, VOLTAGE_1_2V = 3 };

// Every member of each enumeration, in value order.
constexpr std::array<Current, 3> ALL_CURRENTS = {Current::CURRENT_250UA, Current::CURRENT_2_5MA,
                                                 Current::CURRENT_25MA};
constexpr std::array<Frequency, 6> ALL_FREQUENCIES = {
    Frequency::FREQUENCY_10HZ,  Frequency::FREQUENCY_100HZ,  Frequency::FREQUENCY_1KHZ,
    Frequency::FREQUENCY_10KHZ, Frequency::FREQUENCY_100KHZ, Frequency::FREQUENCY_1HZ};
constexpr std::array<Voltage, 4> ALL_VOLTAGES = {Voltage::VOLTAGE_3_3V, Voltage::VOLTAGE_5V,
                                                 Voltage::VOLTAGE_12V, Voltage::VOLTAGE_1_2V};

struct FrequencySettings {
    int discretization_frequency;  // sampling rate, Hz
    int probe_signal_frequency;    // Hz
};

extern const std::map<Current, double> CURRENT_TO_RESISTANCE;  // ohms
extern const std::map<Current, double> CURRENT_TO_MIN_BORDER;  // mA
extern const std::map<Frequency, FrequencySettings> FREQUENCY_TO_MEASURER_SETTINGS;
extern const std::map<Voltage, double> VOLTAGE_TO_MAX_VOLTAGE;  // V
extern const std::map<Voltage, double> VOLTAGE_TO_MIN_BORDER;   // V

// Reverse tables, keyed by exact value (an integer and an equal real are the same key).
extern const std::map<double, Current> CURRENT_VALUES;
extern const std::map<double, Frequency> FREQUENCY_VALUES;
extern const std::map<double, Voltage> VOLTAGE_VALUES;

// The settings the modes put into force; no precharge delay.
core::MeasurementSettings settings_from_modes(Frequency frequency, Voltage voltage,
                                              Current current);

// Reverse lookups; a value with no mode is a KeyError.
Current current_from_resistance(double internal_resistance);
Frequency frequency_from_value(double probe_signal_frequency);
Voltage voltage_from_value(double max_voltage);

}  // namespace tarvel::appcore
