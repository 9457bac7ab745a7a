/*
 * Looks up the half-ranges wanted for a pair of modes and raises each axis separately to the
 * smallest border of its mode.
 */
#include "app/product/plot_scale.h"

#include <algorithm>

namespace tarvel::app {

// Volts first, then milliamperes: 12 V with 25 mA gives 14 V and 28 mA. A new mode needs a row
// with each mode of the other kind, because at() throws std::out_of_range for a missing pair.
const std::map<std::pair<Voltage, Current>, PlotHalfWidths> ADJUST_SCALE_TABLE = {
    {{Voltage::VOLTAGE_1_2V, Current::CURRENT_250UA}, {1.5, 0.04}},
    {{Voltage::VOLTAGE_1_2V, Current::CURRENT_2_5MA}, {1.5, 0.4}},
    {{Voltage::VOLTAGE_1_2V, Current::CURRENT_25MA}, {1.5, 4.0}},
    {{Voltage::VOLTAGE_3_3V, Current::CURRENT_250UA}, {4.0, 0.15}},
    {{Voltage::VOLTAGE_3_3V, Current::CURRENT_2_5MA}, {4.0, 1.0}},
    {{Voltage::VOLTAGE_3_3V, Current::CURRENT_25MA}, {4.0, 10.0}},
    {{Voltage::VOLTAGE_5V, Current::CURRENT_250UA}, {6.0, 0.18}},
    {{Voltage::VOLTAGE_5V, Current::CURRENT_2_5MA}, {6.0, 1.5}},
    {{Voltage::VOLTAGE_5V, Current::CURRENT_25MA}, {6.0, 15.0}},
    {{Voltage::VOLTAGE_12V, Current::CURRENT_250UA}, {14.0, 0.35}},
    {{Voltage::VOLTAGE_12V, Current::CURRENT_2_5MA}, {14.0, 2.8}},
    {{Voltage::VOLTAGE_12V, Current::CURRENT_25MA}, {14.0, 28.0}},
};

PlotHalfWidths plot_half_widths(Voltage voltage, Current current) {
    const PlotHalfWidths& asked = ADJUST_SCALE_TABLE.at({voltage, current});
    return {std::max(asked.voltage, VOLTAGE_TO_MIN_BORDER.at(voltage)),
            std::max(asked.current, CURRENT_TO_MIN_BORDER.at(current))};
}

}  // namespace tarvel::app
