/*
 * Holds the combinations of probe frequency, voltage and resistance the device accepts, and
 * refuses others with a message listing the allowed values. The lookup is chained: the frequency
 * selects the voltages and the voltage selects the resistances. Sampling rate and precharge are
 * not checked.
 */
#include "core/ivmeasurer/orla/orla_combinations.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/errors.h"
#include "core/number_format.h"

namespace tarvel::core::orla {
namespace {

// At namespace scope because allowed_resistances() returns a reference to it.
const std::vector<double> NO_VALUES;

// Whole values without a decimal point, as the tables write them.
std::string value_text(double value) {
    // The bound keeps the cast to long long in range. 5.0 prints as "5", while 6.7, infinities and
    // NaN go to format_shortest().
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    return format_shortest(value);
}

// Exact comparison with no tolerance: 110.9 does not match 111.
bool contains(const std::vector<double>& values, double value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

const std::vector<double>& allowed_voltages(double probe_frequency) {
    static const std::map<double, std::vector<double>> by_frequency = {
        {3000000, {1, 1.5, 2, 2.5, 3, 4, 4.5, 5, 6, 6.7}},
        {6000000, {1, 1.5, 2, 2.5, 3}},
        {12000000, {1, 1.5, 2}},
    };
    static const std::vector<double> other = {1, 1.5, 2, 2.5, 3, 4, 4.5, 5, 6, 6.7, 7.5, 10};
    // Only these exact frequencies have lists of their own; 2999999 Hz gets the general one.
    const auto it = by_frequency.find(probe_frequency);
    return it == by_frequency.end() ? other : it->second;
}

const std::vector<double>& allowed_resistances(double voltage) {
    // Each voltage listed in allowed_voltages() needs a row here, or no resistance would be
    // accepted for it.
    static const std::map<double, std::vector<double>> by_voltage = {
        {1, {100, 200, 1000, 2000}},
        {1.5, {100, 300}},
        {2, {200, 400, 1000, 2000}},
        {2.5, {100}},
        {3, {200, 300}},
        {4, {400, 2000}},
        {4.5, {300}},
        {5, {100, 200, 1000}},
        {6, {400}},
        {6.7, {670}},
        {7.5, {100, 300}},
        {10, {111, 200, 400, 1000, 2000}},
    };
    // NaN compares false with each key, so the map would take it for equal to one of them and
    // return that row.
    const auto it = std::isnan(voltage) ? by_voltage.end() : by_voltage.find(voltage);
    return it == by_voltage.end() ? NO_VALUES : it->second;
}

std::string allowed_values_text(const std::vector<double>& values) {
    std::string text = "(";
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (i == 0 ? "" : ", ") + value_text(values[i]);
    }
    // A single value keeps a trailing comma: {100} gives "(100,)", {100, 300} gives "(100, 300)"
    // and an empty list "()".
    return text + (values.size() == 1 ? ",)" : ")");
}

// The voltage goes first because the resistance row depends on it. At 3000000 Hz, 10 V is refused
// whatever the resistance; at 100 Hz, 5 V with 1000 ohms passes both tests.
void check_combination(const MeasurementSettings& settings) {
    const std::vector<double>& voltages = allowed_voltages(settings.probe_signal_frequency);
    if (!contains(voltages, settings.max_voltage)) {
        throw ValueError("Invalid value of max voltage " + value_text(settings.max_voltage) +
                         " V at the given value of probe signal frequency " +
                         value_text(settings.probe_signal_frequency) +
                         " Hz.\nAllowable max voltage values: " + allowed_values_text(voltages) +
                         " V.");
    }
    const std::vector<double>& resistances = allowed_resistances(settings.max_voltage);
    if (!contains(resistances, settings.internal_resistance)) {
        throw ValueError(
            "Invalid value of internal resistance " + value_text(settings.internal_resistance) +
            " Ohm at the given value of max voltage " + value_text(settings.max_voltage) +
            " V.\nAllowable resistance values: " + allowed_values_text(resistances) + " Ohm.");
    }
}

}  // namespace tarvel::core::orla
