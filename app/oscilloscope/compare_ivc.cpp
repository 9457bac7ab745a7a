/*
 * Scores how far a test curve differs from a reference curve. The voltage and current modes select
 * two noise thresholds from the tables, these are set in the one shared comparator, and the
 * comparator then scores the pair. Curves that can't be compared are refused before the library is
 * reached, and a score that is not finite is refused after it. A separate helper turns a score
 * into the whole percentage for display.
 */
#include "app/oscilloscope/compare_ivc.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/measurementmanager/ivc_comparator.h"

namespace tarvel::app {
namespace {

double threshold(const std::map<ModePair, double>& table, const ModePair& modes, double fallback) {
    const auto found = table.find(modes);
    return found == table.end() ? fallback : found->second;
}

// One comparator for the process: the library stays loaded anyway, and the thresholds are
// set before every comparison. A failed load is retried at the next call.
core::IVCComparator& comparator() {
    static core::IVCComparator instance;
    return instance;
}

// A point counts when its voltage and current are both finite: voltages {NaN, 1} with currents {0,
// NaN} have none. Unequal lengths are compared up to the shorter one, and an empty curve gives
// false.
bool has_finite_point(const core::IVCurve& curve) {
    const std::size_t n = std::min(curve.voltages.size(), curve.currents.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isfinite(curve.voltages[i]) && std::isfinite(curve.currents[i])) {
            return true;
        }
    }
    return false;
}

}  // namespace

// 0.6 V holds for the 12 V modes and for 5 V with 25 mA, 0.3 V for the other pairs listed.
const std::map<ModePair, double> VOLTAGE_THRESHOLDS = {
    {{Voltage::VOLTAGE_12V, Current::CURRENT_25MA}, 0.6},
    {{Voltage::VOLTAGE_12V, Current::CURRENT_2_5MA}, 0.6},
    {{Voltage::VOLTAGE_12V, Current::CURRENT_250UA}, 0.6},
    {{Voltage::VOLTAGE_5V, Current::CURRENT_25MA}, 0.6},
    {{Voltage::VOLTAGE_5V, Current::CURRENT_2_5MA}, 0.3},
    {{Voltage::VOLTAGE_5V, Current::CURRENT_250UA}, 0.3},
    {{Voltage::VOLTAGE_3_3V, Current::CURRENT_25MA}, 0.3},
    {{Voltage::VOLTAGE_3_3V, Current::CURRENT_2_5MA}, 0.3},
    {{Voltage::VOLTAGE_3_3V, Current::CURRENT_250UA}, 0.3},
    {{Voltage::VOLTAGE_1_2V, Current::CURRENT_25MA}, 0.3},
    {{Voltage::VOLTAGE_1_2V, Current::CURRENT_2_5MA}, 0.3},
    {{Voltage::VOLTAGE_1_2V, Current::CURRENT_250UA}, 0.3},
};

// The values here depend on the current mode alone; the voltage is part of the key so that both
// tables are searched alike.
const std::map<ModePair, double> CURRENT_THRESHOLDS = {
    {{Voltage::VOLTAGE_12V, Current::CURRENT_25MA}, 0.008},
    {{Voltage::VOLTAGE_12V, Current::CURRENT_2_5MA}, 0.0005},
    {{Voltage::VOLTAGE_12V, Current::CURRENT_250UA}, 0.00005},
    {{Voltage::VOLTAGE_5V, Current::CURRENT_25MA}, 0.008},
    {{Voltage::VOLTAGE_5V, Current::CURRENT_2_5MA}, 0.0005},
    {{Voltage::VOLTAGE_5V, Current::CURRENT_250UA}, 0.00005},
    {{Voltage::VOLTAGE_3_3V, Current::CURRENT_25MA}, 0.008},
    {{Voltage::VOLTAGE_3_3V, Current::CURRENT_2_5MA}, 0.0005},
    {{Voltage::VOLTAGE_3_3V, Current::CURRENT_250UA}, 0.00005},
    {{Voltage::VOLTAGE_1_2V, Current::CURRENT_25MA}, 0.008},
    {{Voltage::VOLTAGE_1_2V, Current::CURRENT_2_5MA}, 0.0005},
    {{Voltage::VOLTAGE_1_2V, Current::CURRENT_250UA}, 0.00005},
};

// For example, 5 V with 2.5 mA gives 0.3 V and 0.0005 A.
NoiseThresholds noise_thresholds(Voltage voltage, Current current) {
    const ModePair modes{voltage, current};
    return {threshold(VOLTAGE_THRESHOLDS, modes, DEFAULT_VOLTAGE_THRESHOLD),
            threshold(CURRENT_THRESHOLDS, modes, DEFAULT_CURRENT_THRESHOLD)};
}

double compare_ivc(const std::optional<core::IVCurve>& reference_curve,
                   const std::optional<core::IVCurve>& test_curve, Voltage voltage,
                   Current current) {
    // Must come first, because the next check dereferences both curves. When both are absent, the
    // reference is the one reported.
    if (!reference_curve || !test_curve) {
        throw ValueError(!reference_curve ? "There is no reference curve to compare"
                                          : "There is no test curve to compare");
    }
    if (!has_finite_point(*reference_curve) || !has_finite_point(*test_curve)) {
        throw ValueError(!has_finite_point(*reference_curve)
                             ? "The reference curve has no finite point to compare"
                             : "The test curve has no finite point to compare");
    }
    const NoiseThresholds noise = noise_thresholds(voltage, current);
    core::IVCComparator& library = comparator();
    // The thresholds stay in the shared comparator, so they must be set right before the
    // comparison, with no other call in between.
    library.set_min_ivc(noise.voltage, noise.current);
    const double score = library.compare_ivc(*reference_curve, *test_curve);
    if (!std::isfinite(score)) {
        throw ValueError("The comparison library gave no score for these curves");
    }
    return score;
}

// Converting NaN or infinity to int is undefined, hence the check first. 0.999 gives 99, not 100.
std::optional<int> score_percent(double score) {
    if (!std::isfinite(score)) {
        return std::nullopt;
    }
    return static_cast<int>(std::trunc(100.0 * score));
}

}  // namespace tarvel::app
