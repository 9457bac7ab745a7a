#include "appcore/report/curve_explanation.h"

#include <algorithm>
#include <cmath>

#include "appcore/count_text.h"
#include "appcore/report/explanation_text.h"
#include "appcore/report/junction_explanation.h"
#include "appcore/report/linear_part_explanation.h"

namespace tarvel::appcore::report {
namespace {

// A current or a voltage is next to nothing below this share of the full scale, where the
// reference's is clearly larger (it is measured with the same noise).
constexpr double NOTHING_OF_SCALE = 0.03;
constexpr double NOTHING_OF_REFERENCE = 0.25;
// A curve is a straight line when its RMS distance from the fitted line is below this share
// of its RMS current; it has a loop when its area is this share of the full-scale box.
constexpr double STRAIGHT_DEVIATION = 0.1;
constexpr double LOOP_SHARE = 0.02;
// Ratios closer to 1 than these count as unchanged.
constexpr double RESISTANCE_TOLERANCE = 1.1;
constexpr double LOOP_TOLERANCE = 1.2;
constexpr double PEAK_TOLERANCE = 1.1;
// No probe measures beyond this many times its open-circuit voltage or short-circuit current.
constexpr double PROBE_RANGE = 10;

// The probe's open-circuit voltage and short-circuit current, when the settings give them.
std::optional<FullScale> probe_scale(const core::MeasurementSettings& settings) {
    const double voltage = settings.max_voltage;
    const double current = settings.max_voltage / settings.internal_resistance;
    if (std::isfinite(voltage) && voltage > 0 && std::isfinite(current) && current > 0) {
        return FullScale{voltage, current};
    }
    return std::nullopt;
}

// The probe's scale; the curves' own peaks where the settings give no usable figure.
FullScale full_scale(const core::MeasurementSettings& settings, const CurveFeatures& reference,
                     const CurveFeatures& test) {
    return probe_scale(settings).value_or(
        FullScale{std::max(reference.peak_voltage, test.peak_voltage),
                  std::max(reference.peak_current, test.peak_current)});
}

bool next_to_nothing(double value, double full_scale) {
    return value < NOTHING_OF_SCALE * full_scale;
}

// The test peak over the reference peak, 1 when both are next to nothing.
double peak_ratio(double test, double reference, double full_scale) {
    if (next_to_nothing(test, full_scale) && next_to_nothing(reference, full_scale)) {
        return 1.0;
    }
    return test / reference;
}

// An open or a short on one side only: a peak next to nothing where the other's is not.
std::optional<Explanation> open_or_short(const CurveFeatures& ref, const CurveFeatures& tst,
                                         const FullScale& scale) {
    const auto gone = [](double peak, double other, double full_scale) {
        return peak < NOTHING_OF_REFERENCE * other && next_to_nothing(peak, full_scale);
    };
    const QString currents =
        QStringLiteral("peak current %1 (reference %2)")
            .arg(current_text(tst.peak_current), current_text(ref.peak_current));
    const QString voltages = QStringLiteral("peak voltage %1 (reference %2)")
                                 .arg(volts(tst.peak_voltage), volts(ref.peak_voltage));
    if (gone(tst.peak_current, ref.peak_current, scale.current)) {
        return Explanation{DifferenceKind::OPEN, tst.peak_current * 1000,
                           QStringLiteral("open: ") + currents};
    }
    if (gone(tst.peak_voltage, ref.peak_voltage, scale.voltage)) {
        return Explanation{DifferenceKind::SHORT, tst.peak_voltage,
                           QStringLiteral("short: ") + voltages};
    }
    if (gone(ref.peak_current, tst.peak_current, scale.current)) {
        return Explanation{DifferenceKind::OPEN_REMOVED, tst.peak_current * 1000,
                           QStringLiteral("open removed: ") + currents};
    }
    if (gone(ref.peak_voltage, tst.peak_voltage, scale.voltage)) {
        return Explanation{DifferenceKind::SHORT_REMOVED, tst.peak_voltage,
                           QStringLiteral("short removed: ") + voltages};
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> curve_fault(const CurvePoints& points,
                                   const core::MeasurementSettings& settings) {
    if (points.size() < MIN_CURVE_POINTS) {
        return QStringLiteral("has %1, fewer than %2")
            .arg(count_text(points.size(), "finite point", "finite points"))
            .arg(MIN_CURVE_POINTS);
    }
    const std::optional<FullScale> scale = probe_scale(settings);
    if (!scale) {
        return std::nullopt;
    }
    const CurveFeatures features = curve_features(points);
    if (features.peak_voltage > PROBE_RANGE * scale->voltage) {
        return QStringLiteral("reaches %1, beyond %2 × the probe's %3")
            .arg(volts(features.peak_voltage))
            .arg(PROBE_RANGE)
            .arg(volts(scale->voltage));
    }
    if (features.peak_current > PROBE_RANGE * scale->current) {
        return QStringLiteral("reaches %1, beyond %2 × the probe's %3")
            .arg(current_text(features.peak_current))
            .arg(PROBE_RANGE)
            .arg(current_text(scale->current));
    }
    return std::nullopt;
}

Explanation explain_difference(const CurvePoints& reference, const CurvePoints& test,
                               const core::MeasurementSettings& settings) {
    for (const auto& [points, plan] : {std::pair{&reference, "reference"}, {&test, "test"}}) {
        if (const std::optional<QString> fault = curve_fault(*points, settings)) {
            return {
                DifferenceKind::SHAPE_DIFFERS, 0,
                QStringLiteral("shape differs: the %1 curve %2").arg(QLatin1String(plan), *fault)};
        }
    }
    const CurveFeatures ref = curve_features(reference);
    const CurveFeatures tst = curve_features(test);
    const FullScale scale = full_scale(settings, ref, tst);
    const double box = scale.voltage * scale.current;
    if (!(box > 0)) {
        return {DifferenceKind::SHAPE_DIFFERS, 0,
                QStringLiteral("shape differs: no full scale to judge the curves on")};
    }

    if (const std::optional<Explanation> explanation = open_or_short(ref, tst, scale)) {
        return *explanation;
    }

    const bool loops = std::max(ref.loop_area, tst.loop_area) >= LOOP_SHARE * box;
    if (!loops && ref.line_deviation < STRAIGHT_DEVIATION &&
        tst.line_deviation < STRAIGHT_DEVIATION && ref.conductance > 0 && tst.conductance > 0) {
        if (const std::optional<Explanation> change =
                resistance_change(ref.conductance / tst.conductance)) {
            return *change;
        }
    }
    if (const std::optional<Explanation> change =
            linear_part_change(reference, test, settings, scale)) {
        return *change;
    }
    if (loops && !both_linear(reference, test, scale)) {
        // The reference's area is not next to nothing here, so the ratio is finite.
        if (ref.loop_area < LOOP_SHARE * box / 10) {
            const double share = 100 * tst.loop_area / box;
            return {DifferenceKind::LOOP_LARGER, share,
                    QStringLiteral("loop opened: area %1 % of full scale, reference none")
                        .arg(figure_text(share, 1))};
        }
        const double area = tst.loop_area / ref.loop_area;
        if (ratio_changed(area, LOOP_TOLERANCE)) {
            return {area > 1 ? DifferenceKind::LOOP_LARGER : DifferenceKind::LOOP_SMALLER, area,
                    QStringLiteral("loop area ") + times(area)};
        }
    }
    if (const std::optional<Explanation> reversed = reversed_junction(reference, test, scale)) {
        return *reversed;
    }
    if (const std::optional<Explanation> leak = junction_leak(reference, test, tst, scale)) {
        return *leak;
    }
    if (const std::optional<Explanation> knee = moved_knee(reference, test, scale)) {
        return *knee;
    }

    // A reference peak that is next to nothing beside a test peak that is not was named above.
    const double current = peak_ratio(tst.peak_current, ref.peak_current, scale.current);
    const double voltage = peak_ratio(tst.peak_voltage, ref.peak_voltage, scale.voltage);
    if (!ratio_changed(current, PEAK_TOLERANCE) && !ratio_changed(voltage, PEAK_TOLERANCE)) {
        return {DifferenceKind::SAME, 1.0, QStringLiteral("no difference found")};
    }
    const bool by_current = std::abs(std::log(current)) >= std::abs(std::log(voltage));
    const double figure = by_current ? current : voltage;
    return {DifferenceKind::SHAPE_DIFFERS, figure,
            QStringLiteral("shape differs: peak %1 %2")
                .arg(by_current ? QStringLiteral("current") : QStringLiteral("voltage"),
                     times(figure))};
}

std::optional<Explanation> resistance_change(double ratio) {
    if (!ratio_changed(ratio, RESISTANCE_TOLERANCE)) {
        return std::nullopt;
    }
    return Explanation{
        ratio < 1 ? DifferenceKind::RESISTANCE_LOWER : DifferenceKind::RESISTANCE_HIGHER, ratio,
        QStringLiteral("resistance ") + times(ratio)};
}

Explanation shape_difference(const CurvePoints& reference, const CurvePoints& test,
                             const core::MeasurementSettings& settings) {
    const CurveFeatures ref = curve_features(reference);
    const CurveFeatures tst = curve_features(test);
    const FullScale scale = full_scale(settings, ref, tst);
    if (reference.empty() || test.empty() || !(scale.voltage > 0 && scale.current > 0)) {
        return {DifferenceKind::SHAPE_DIFFERS, 0,
                QStringLiteral("shape differs: no full scale to judge the curves on")};
    }
    const double apart = 100 * loop_distance(reference, test, 0, scale.voltage, scale.current);
    const auto [v, i] = farthest_point(reference, test, scale.voltage, scale.current);
    return {DifferenceKind::SHAPE_DIFFERS, apart,
            QStringLiteral("shape differs: %1 % of full scale apart, most at %2, %3")
                .arg(figure_text(apart, 1), signed_volts(v), current_text(i))};
}

}  // namespace tarvel::appcore::report
