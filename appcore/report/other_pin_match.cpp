#include "appcore/report/other_pin_match.h"

#include <cmath>
#include <map>

#include "appcore/compare_ivc.h"
#include "appcore/report/curve_features.h"

namespace tarvel::appcore::report {
namespace {

// Curves whose peaks differ by more than this share (beyond the noise of a few per cent of
// the full scale) cannot score below any useful threshold; they are not compared at all.
constexpr double PEAK_SHARE = 0.3;
constexpr double PEAK_NOISE_OF_SCALE = 0.03;

bool same_modes(const PinModes& a, const PinModes& b) {
    return a.frequency == b.frequency && a.voltage == b.voltage && a.current == b.current;
}

bool close(double a, double b, double full_scale) {
    return std::abs(a - b) <= PEAK_SHARE * std::max(a, b) + PEAK_NOISE_OF_SCALE * full_scale;
}

bool alike_peaks(const CurveFeatures& a, const CurveFeatures& b,
                 const core::MeasurementSettings& settings) {
    const double volts = settings.max_voltage;
    return close(a.peak_voltage, b.peak_voltage, volts) &&
           close(a.peak_current, b.peak_current, volts / settings.internal_resistance);
}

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
    std::map<std::size_t, CurveFeatures> reference_features;
    const auto features_of = [&](std::size_t k) -> const CurveFeatures& {
        auto found = reference_features.find(k);
        if (found == reference_features.end()) {
            found =
                reference_features.emplace(k, curve_features(finite_points(pins[k].reference->ivc)))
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
            const CurveFeatures test = curve_features(finite_points(pin.test->ivc));
            std::optional<std::size_t> best;
            double best_score = threshold;
            for (const std::size_t other : rows) {
                if (other == k || !same_modes(*pins[other].modes, *pin.modes) ||
                    !alike_peaks(features_of(other), test, pin.reference->settings)) {
                    continue;
                }
                const std::optional<double> score = score_against(pins[other], pin);
                if (score && *score < best_score) {
                    best = other;
                    best_score = *score;
                }
            }
            if (best) {
                pin.difference = DifferenceKind::MATCHES_OTHER_PIN;
                pin.explanation = QStringLiteral(
                                      "matches the reference of pin %1 (against its "
                                      "own: %2)")
                                      .arg(reference_pin_text(pins[*best]), pin.explanation);
            }
        }
    }
}

}  // namespace tarvel::appcore::report
