/*
 * Holds the fixed numbers behind the modes and converts both ways: three modes into one settings
 * object, or a single setting back into its mode. The reverse tables repeat the numbers of the
 * forward ones and are searched by exact value, so a changed or added number must be entered
 * identically in both, or settings made here could no longer be traced back to their modes.
 */
#include "appcore/modes.h"

#include <cmath>
#include <sstream>

#include "core/errors.h"

namespace tarvel::appcore {

// Ten times the current range goes with a tenth of the resistance: 12 V across 475 ohms is about
// 25 mA, and across 47500 ohms about 0.25 mA.
const std::map<Current, double> CURRENT_TO_RESISTANCE = {
    {Current::CURRENT_250UA, 47500.0},
    {Current::CURRENT_2_5MA, 4750.0},
    {Current::CURRENT_25MA, 475.0},
};

// A fifth of each range, in mA: 0.25 mA gives 0.05 and 25 mA gives 5.
const std::map<Current, double> CURRENT_TO_MIN_BORDER = {
    {Current::CURRENT_250UA, 0.05},
    {Current::CURRENT_2_5MA, 0.5},
    {Current::CURRENT_25MA, 5.0},
};

// The sampling rate is 100 samples per probe period, except at 100 kHz, where 2000000 / 100000
// leaves 20.
const std::map<Frequency, FrequencySettings> FREQUENCY_TO_MEASURER_SETTINGS = {
    {Frequency::FREQUENCY_10HZ, {1000, 10}},
    {Frequency::FREQUENCY_100HZ, {10000, 100}},
    {Frequency::FREQUENCY_1KHZ, {100000, 1000}},
    {Frequency::FREQUENCY_10KHZ, {1000000, 10000}},
    {Frequency::FREQUENCY_100KHZ, {2000000, 100000}},
    {Frequency::FREQUENCY_1HZ, {100, 1}},
};

const std::map<Voltage, double> VOLTAGE_TO_MAX_VOLTAGE = {
    {Voltage::VOLTAGE_3_3V, 3.3},
    {Voltage::VOLTAGE_5V, 5.0},
    {Voltage::VOLTAGE_12V, 12.0},
    {Voltage::VOLTAGE_1_2V, 1.2},
};

const std::map<Voltage, double> VOLTAGE_TO_MIN_BORDER = {
    {Voltage::VOLTAGE_3_3V, 1.0},
    {Voltage::VOLTAGE_5V, 1.5},
    {Voltage::VOLTAGE_12V, 4.0},
    {Voltage::VOLTAGE_1_2V, 0.4},
};

const std::map<double, Current> CURRENT_VALUES = {
    {47500.0, Current::CURRENT_250UA},
    {4750.0, Current::CURRENT_2_5MA},
    {475.0, Current::CURRENT_25MA},
};

const std::map<double, Frequency> FREQUENCY_VALUES = {
    {1.0, Frequency::FREQUENCY_1HZ},       {10.0, Frequency::FREQUENCY_10HZ},
    {100.0, Frequency::FREQUENCY_100HZ},   {1000.0, Frequency::FREQUENCY_1KHZ},
    {10000.0, Frequency::FREQUENCY_10KHZ}, {100000.0, Frequency::FREQUENCY_100KHZ},
};

// The keys are doubles, so a 1.2 or 3.3 that has passed through a float no longer equals its key
// and is not found.
const std::map<double, Voltage> VOLTAGE_VALUES = {
    {1.2, Voltage::VOLTAGE_1_2V},
    {3.3, Voltage::VOLTAGE_3_3V},
    {5.0, Voltage::VOLTAGE_5V},
    {12.0, Voltage::VOLTAGE_12V},
};

namespace {

template <typename Mode>
Mode lookup(const std::map<double, Mode>& table, double value) {
    // NaN compares false with every key, so the map would take it for its first key.
    const auto it = std::isnan(value) ? table.end() : table.find(value);
    if (it == table.end()) {
        std::ostringstream key;
        // 17 significant digits tell any two doubles apart, so a value that narrowly misses a key
        // is visible as such in the message.
        key.precision(17);
        key << value;
        throw KeyError(key.str());
    }
    return it->second;
}

}  // namespace

core::MeasurementSettings settings_from_modes(Frequency frequency, Voltage voltage,
                                              Current current) {
    // at() throws std::out_of_range for a number cast to the enumeration that has no row, so no
    // settings are made from a default value.
    const FrequencySettings& f = FREQUENCY_TO_MEASURER_SETTINGS.at(frequency);
    return core::MeasurementSettings(f.discretization_frequency, CURRENT_TO_RESISTANCE.at(current),
                                     VOLTAGE_TO_MAX_VOLTAGE.at(voltage), f.probe_signal_frequency);
}

Current current_from_resistance(double internal_resistance) {
    return lookup(CURRENT_VALUES, internal_resistance);
}

Frequency frequency_from_value(double probe_signal_frequency) {
    return lookup(FREQUENCY_VALUES, probe_signal_frequency);
}

Voltage voltage_from_value(double max_voltage) {
    return lookup(VOLTAGE_VALUES, max_voltage);
}

}  // namespace tarvel::appcore
