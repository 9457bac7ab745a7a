/*
 * Finds the table row for two settings by a linear search, so row order decides between
 * overlapping rows.
 */
#include "core/product/adjuster.h"

#include <cmath>

namespace tarvel::core {

bool is_close(double reference, double value, double precision) {
    // The tolerance grows with the second argument: for 4750 and 0.01 it is 0.01 + 0.0475 =
    // 0.0575.
    return std::fabs(reference - value) <= precision + 1e-5 * std::fabs(value);
}

std::optional<std::pair<double, double>> Adjuster::adjust(
    const MeasurementSettings& settings) const {
    for (const Row& row : rows_) {
        if (is_close(row.voltage, settings.max_voltage, PRECISION) &&
            is_close(row.sensitive, settings.internal_resistance, PRECISION)) {
            return std::make_pair(row.horizontal, row.vertical);
        }
    }
    return std::nullopt;
}

}  // namespace tarvel::core
