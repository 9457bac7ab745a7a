/*
 * Translates between mode members and their written names through one table per kind of mode.
 * Listing and naming read the table directly, while lookup by name parses both the given text and
 * the table's names into numbers and compares those, so spelling variants need no entries of their
 * own. The table order is the order in which names are listed, and it differs from the numeric
 * order of the enumerations.
 */
#include "appcore/mode_names.h"

#include "appcore/quantity.h"
#include "appcore/unit_names.h"

#include <cmath>
#include <utility>
#include <vector>

namespace tarvel::appcore {
namespace {

template <typename Mode>
using NameTable = std::vector<std::pair<QString, Mode>>;

// Built on the first call, so the table is ready even when another static object's initialisation
// asks for it.
const NameTable<Frequency>& frequencies() {
    static const NameTable<Frequency> table = {
        {QStringLiteral("1Hz"), Frequency::FREQUENCY_1HZ},
        {QStringLiteral("10Hz"), Frequency::FREQUENCY_10HZ},
        {QStringLiteral("100Hz"), Frequency::FREQUENCY_100HZ},
        {QStringLiteral("1kHz"), Frequency::FREQUENCY_1KHZ},
        {QStringLiteral("10kHz"), Frequency::FREQUENCY_10KHZ},
        {QStringLiteral("100kHz"), Frequency::FREQUENCY_100KHZ},
    };
    return table;
}

const NameTable<Voltage>& voltages() {
    static const NameTable<Voltage> table = {
        {QStringLiteral("1.2V"), Voltage::VOLTAGE_1_2V},
        {QStringLiteral("3.3V"), Voltage::VOLTAGE_3_3V},
        {QStringLiteral("5V"), Voltage::VOLTAGE_5V},
        {QStringLiteral("12V"), Voltage::VOLTAGE_12V},
    };
    return table;
}

const NameTable<Current>& currents() {
    static const NameTable<Current> table = {
        {QStringLiteral("250uA"), Current::CURRENT_250UA},
        {QStringLiteral("2.5mA"), Current::CURRENT_2_5MA},
        {QStringLiteral("25mA"), Current::CURRENT_25MA},
    };
    return table;
}

template <typename Mode>
QStringList names(const NameTable<Mode>& table) {
    QStringList list;
    for (const auto& entry : table) {
        list << entry.first;
    }
    return list;
}

// The mode whose name is the same quantity: "12", "12 V" and "12v" are 12V.
template <typename Mode>
std::optional<Mode> find(const NameTable<Mode>& table, const QString& name, const char* unit) {
    const std::optional<double> value = parse_quantity(name, QLatin1String(unit));
    if (!value) {
        return std::nullopt;
    }
    for (const auto& entry : table) {
        // Dereferenced without a check: each name in a table must parse with the unit passed in,
        // so a new entry has to keep to that form.
        const double mode_value = *parse_quantity(entry.first, QLatin1String(unit));
        // The tolerance is relative, since parsed decimals may differ in their last bits: for 12V
        // it is 1.2e-8, for 1Hz 1e-9. It works only for modes above zero.
        if (std::abs(*value - mode_value) <= 1e-9 * mode_value) {
            return entry.second;
        }
    }
    return std::nullopt;
}

template <typename Mode>
QString name_of(const NameTable<Mode>& table, Mode mode) {
    for (const auto& entry : table) {
        if (entry.second == mode) {
            return entry.first;
        }
    }
    // A mode that is not in the table gives an empty name, not an error.
    return {};
}

}  // namespace

QStringList frequency_names() {
    return names(frequencies());
}
QStringList voltage_names() {
    return names(voltages());
}
QStringList current_names() {
    return names(currents());
}

std::optional<Frequency> frequency_from_name(const QString& name) {
    return find(frequencies(), name, "Hz");
}
std::optional<Voltage> voltage_from_name(const QString& name) {
    return find(voltages(), name, VOLTAGE_UNIT);
}
std::optional<Current> current_from_name(const QString& name) {
    return find(currents(), name, CURRENT_UNIT);
}

QString frequency_name(Frequency frequency) {
    return name_of(frequencies(), frequency);
}
QString voltage_name(Voltage voltage) {
    return name_of(voltages(), voltage);
}
QString current_name(Current current) {
    return name_of(currents(), current);
}

}  // namespace tarvel::appcore
