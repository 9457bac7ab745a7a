#include "appcore/report/junction_explanation.h"

#include <algorithm>
#include <cmath>

#include "appcore/report/explanation_text.h"

namespace tarvel::appcore::report {
namespace {

// A knee is found where the current reaches this share of the reference's peak on a branch
// that carries at least KNEE_BRANCH of the full-scale current; smaller moves are noise.
constexpr double KNEE_LEVEL = 0.2;
constexpr double KNEE_BRANCH = 0.05;
constexpr double KNEE_MIN_SHIFT = 0.05;  // V
// The move explains the difference when it leaves at most this share of it, or when the
// curves move alike, within this share, at KNEE_HIGH_LEVEL of the reference's peak too.
constexpr double KNEE_LEFT_OVER = 0.5;
constexpr double KNEE_HIGH_LEVEL = 0.5;
constexpr double ALIKE = 0.25;
// A junction conducts one way when the current of that way is this many times the other's.
constexpr double ONE_WAY = 3;

// The largest current each way: forward (positive) and reverse (as a positive number).
std::pair<double, double> currents_each_way(const CurvePoints& points) {
    double forward = 0;
    double reverse = 0;
    for (const auto& point : points) {
        forward = std::max(forward, point.second);
        reverse = std::max(reverse, -point.second);
    }
    return {forward, reverse};
}

// The conductance of a straight line through the origin fitted to the points on one side of
// the voltage axis (negative voltages when `negative_side`).
double side_conductance(const CurvePoints& points, bool negative_side) {
    double vv = 0;
    double vi = 0;
    for (const auto& [v, i] : points) {
        if ((v < 0) == negative_side) {
            vv += v * v;
            vi += v * i;
        }
    }
    return vv > 0 ? vi / vv : 0;
}

// The mean move of the voltage at which the curves cross `level` times the reference's peak
// current, over the branches that carry current; absent when no branch has both crossings.
std::optional<double> knee_move_at(const CurvePoints& reference, const CurvePoints& test,
                                   const FullScale& scale, double level) {
    const auto [forward, reverse] = currents_each_way(reference);
    double sum = 0;
    int branches = 0;
    for (const double peak : {forward, -reverse}) {
        if (std::abs(peak) < KNEE_BRANCH * scale.current) {
            continue;
        }
        const std::optional<double> before = knee_voltage(reference, level * peak);
        const std::optional<double> after = knee_voltage(test, level * peak);
        if (before && after) {
            sum += *after - *before;
            ++branches;
        }
    }
    if (branches == 0) {
        return std::nullopt;
    }
    return sum / branches;
}

}  // namespace

std::optional<Explanation> junction_leak(const CurvePoints& reference, const CurvePoints& test,
                                         const CurveFeatures& test_features,
                                         const FullScale& scale) {
    const auto [forward, reverse] = currents_each_way(reference);
    const bool forward_only = forward > ONE_WAY * reverse;
    if (!forward_only && !(reverse > ONE_WAY * forward)) {
        return std::nullopt;
    }
    // A forward junction blocks negative voltages, a reverse one positive voltages.
    const double leak =
        side_conductance(test, forward_only) - side_conductance(reference, forward_only);
    if (!(leak * test_features.peak_voltage > KNEE_BRANCH * scale.current)) {
        return std::nullopt;
    }
    return Explanation{DifferenceKind::PARALLEL_RESISTANCE, 1 / leak,
                       QStringLiteral("resistance in parallel: ") + si_text(1 / leak, "Ω")};
}

// Its test curve turned round (both axes negated) lies close to the reference.
std::optional<Explanation> reversed_junction(const CurvePoints& reference, const CurvePoints& test,
                                             const FullScale& scale) {
    const auto [ref_forward, ref_reverse] = currents_each_way(reference);
    const auto [test_forward, test_reverse] = currents_each_way(test);
    const bool ref_forward_only = ref_forward > ONE_WAY * ref_reverse;
    const bool ref_reverse_only = ref_reverse > ONE_WAY * ref_forward;
    const bool turned = (ref_forward_only && test_reverse > ONE_WAY * test_forward) ||
                        (ref_reverse_only && test_forward > ONE_WAY * test_reverse);
    if (!turned || std::max(ref_forward, ref_reverse) < KNEE_BRANCH * scale.current) {
        return std::nullopt;
    }
    CurvePoints turned_round;
    turned_round.reserve(test.size());
    for (const auto& [v, i] : test) {
        turned_round.emplace_back(-v, -i);
    }
    const double as_is = loop_distance(reference, test, 0, scale.voltage, scale.current);
    const double round = loop_distance(reference, turned_round, 0, scale.voltage, scale.current);
    if (!(round <= KNEE_LEFT_OVER * as_is)) {
        return std::nullopt;
    }
    const double ref_peak = ref_forward_only ? ref_forward : -ref_reverse;
    const std::optional<double> ref_knee = knee_voltage(reference, KNEE_LEVEL * ref_peak);
    const std::optional<double> test_knee = knee_voltage(test, -KNEE_LEVEL * ref_peak);
    QString text = QStringLiteral("diode reversed: conducts the other way");
    if (ref_knee && test_knee) {
        text = QStringLiteral("diode reversed: conducts from %1, reference from %2")
                   .arg(signed_volts(*test_knee), signed_volts(*ref_knee));
    }
    return Explanation{DifferenceKind::REVERSED, test_knee.value_or(0), text};
}

std::optional<Explanation> moved_knee(const CurvePoints& reference, const CurvePoints& test,
                                      const FullScale& scale) {
    const std::optional<double> shift = knee_move_at(reference, test, scale, KNEE_LEVEL);
    if (!shift || !(std::abs(*shift) >= KNEE_MIN_SHIFT)) {
        return std::nullopt;
    }
    // The move explains the curves when it brings them together, or, where it also changes the
    // current beyond the knee (a knee near the probe's amplitude), when the curves move alike
    // higher up the knee too.
    const double unmoved = loop_distance(reference, test, 0, scale.voltage, scale.current);
    const double moved = loop_distance(reference, test, *shift, scale.voltage, scale.current);
    const std::optional<double> higher = knee_move_at(reference, test, scale, KNEE_HIGH_LEVEL);
    const bool alike =
        higher && std::abs(*higher - *shift) <= std::max(KNEE_MIN_SHIFT, ALIKE * std::abs(*shift));
    if (!(moved <= KNEE_LEFT_OVER * unmoved) && !alike) {
        return std::nullopt;
    }
    return Explanation{DifferenceKind::KNEE_SHIFT, *shift,
                       QStringLiteral("knee shifted ") + signed_volts(*shift)};
}

}  // namespace tarvel::appcore::report
