#pragma once

// Quantities as people write them on a command line: a number, then optionally a metric
// prefix (k, m, and u or µ for micro) and the unit, with or without blanks between: "12",
// "12V", "12 V", "250uA", "250 µA", "0.00025", "1kHz". The unit's letter case does not matter
// ("25MA" is 25 mA, as the mode names have always been read).

#include <QString>
#include <optional>

namespace tarvel::appcore {

// The value in the unit itself (250uA is 0.00025); absent for anything else, another unit
// included.
std::optional<double> parse_quantity(const QString& text, const QString& unit);

}  // namespace tarvel::appcore
