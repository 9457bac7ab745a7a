/*
 * Looks, for each failed pin, for another pin of the same reference element whose reference curve
 * its test curve matches, and says so in the pin's explanation. Pins are grouped by element,
 * sifted by the cheap Reach of their curves, and only the nearest few go through compare_ivc.
 * Verdicts must be final beforehand. Only difference and explanation are written, neither of which
 * the search reads, so earlier matches do not sway later ones.
 */
#include "appcore/report/other_pin_match.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "appcore/compare_ivc.h"
#include "appcore/report/curve_features.h"

namespace tarvel::appcore::report {
namespace {

// A curve's reach each way on both axes, in units of the probe's full scale: curves whose
// reach differs by more than NEAR (beyond noise) cannot score as alike, and of the others only
// the CANDIDATES nearest are scored, so that an element of many alike failing pins costs no
// more than a few comparisons each.
constexpr double NEAR = 0.15;
constexpr std::size_t CANDIDATES = 3;

// Extremes start at zero, so a curve that never goes negative has a reach of 0 on that side.
struct Reach {
    double v_max = 0, v_min = 0, i_max = 0, i_min = 0;
};

Reach reach_of(const core::IVCurve& curve, const core::MeasurementSettings& settings) {
    const double volts = settings.max_voltage;
    const double amperes = volts / settings.internal_resistance;
    Reach reach;
    for (const auto& [v, i] : finite_points(curve)) {
        reach.v_max = std::max(reach.v_max, v / volts);
        reach.v_min = std::min(reach.v_min, v / volts);
        reach.i_max = std::max(reach.i_max, i / amperes);
        reach.i_min = std::min(reach.i_min, i / amperes);
    }
    return reach;
}

// The largest of the four differences counts, so one side is enough to rule a pin out: 0.5 against
// 0.7 in v_max gives 0.2, beyond NEAR.
double distance(const Reach& a, const Reach& b) {
    return std::max({std::abs(a.v_max - b.v_max), std::abs(a.v_min - b.v_min),
                     std::abs(a.i_max - b.i_max), std::abs(a.i_min - b.i_min)});
}

// Guards the pointers and the modes that the code below follows without further checks.
bool compared(const PinReport& pin) {
    return pin.reference != nullptr && pin.test != nullptr && pin.modes && pin.score;
}

// The score of a test curve against another reference; absent when it cannot be had.
std::optional<double> score_against(const PinReport& other, const PinReport& pin) {
    try {
        const double score = appcore::compare_ivc(other.reference->ivc, pin.test->ivc,
                                                  pin.modes->voltage, pin.modes->current);
        return std::isfinite(score) ? std::optional(score) : std::nullopt;
    } catch (const std::exception&) {
        // A failed comparison only costs the hint about another pin, so the candidate is passed
        // over and the report goes on.
        return std::nullopt;
    }
}

}  // namespace

void find_other_pin_matches(std::vector<PinReport>& pins, double threshold) {
    std::map<std::size_t, std::vector<std::size_t>> by_element;
    for (std::size_t k = 0; k < pins.size(); ++k) {
        if (compared(pins[k]) && pins[k].pair.reference_element) {
            by_element[*pins[k].pair.reference_element].push_back(k);
        }
    }
    std::map<std::size_t, Reach> reference_reach;
    // Each reference's reach is worked out once, when first asked for. The returned reference
    // stays valid because std::map does not move its entries on insertion.
    const auto reach_of_reference = [&](std::size_t k) -> const Reach& {
        auto found = reference_reach.find(k);
        if (found == reference_reach.end()) {
            found = reference_reach
                        .emplace(k, reach_of(pins[k].reference->ivc, pins[k].reference->settings))
                        .first;
        }
        return found->second;
    };
    for (const auto& [element, rows] : by_element) {
        for (const std::size_t k : rows) {
            PinReport& pin = pins[k];
            if (pin.verdict != Verdict::FAILED || rows.size() < 2) {
                continue;
            }
            const Reach test = reach_of(pin.test->ivc, pin.reference->settings);
            std::vector<std::pair<double, std::size_t>> near;
            for (const std::size_t other : rows) {
                // Other modes mean another full scale, on which neither reach nor score could be
                // compared.
                if (other == k || *pins[other].modes != *pin.modes) {
                    continue;
                }
                const double d = distance(reach_of_reference(other), test);
                if (d <= NEAR) {
                    near.emplace_back(d, other);
                }
            }
            const std::size_t scored = std::min(near.size(), CANDIDATES);
            // Pairs sort by distance and then by row, so ties go to the earlier pin. With five
            // near pins, three are scored.
            std::partial_sort(near.begin(), near.begin() + scored, near.end());
            std::optional<std::size_t> best;
            // Starting at the threshold means a match must score strictly below it. With 0.15 and
            // scores of 0.20, 0.09 and 0.09 the second candidate wins, as an equal score does not
            // replace it.
            double best_score = threshold;
            for (std::size_t n = 0; n < scored; ++n) {
                const std::optional<double> score = score_against(pins[near[n].second], pin);
                if (score && *score < best_score) {
                    best = near[n].second;
                    best_score = *score;
                }
            }
            if (best) {
                pin.difference = DifferenceKind::MATCHES_OTHER_PIN;
                // The earlier explanation is kept inside the new one, so a second run over the
                // same pins would wrap it again.
                pin.explanation = QStringLiteral(
                                      "matches the reference of pin %1 (against its "
                                      "own: %2)")
                                      .arg(reference_pin_text(pins[*best]), pin.explanation);
            }
        }
    }
}

}  // namespace tarvel::appcore::report
