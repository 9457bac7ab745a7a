#include "appcore/report/curve_explanation.h"

#include <algorithm>
#include <cmath>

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
// A knee is found where the current reaches this share of the reference's peak on a branch
// that carries at least KNEE_BRANCH of the full-scale current; smaller moves are noise.
constexpr double KNEE_LEVEL = 0.2;
constexpr double KNEE_BRANCH = 0.05;
constexpr double KNEE_MIN_SHIFT = 0.05;  // V
// The move explains the difference when it leaves at most this share of it.
constexpr double KNEE_LEFT_OVER = 0.5;

struct FullScale {
    double voltage;  // V
    double current;  // A
};

// The probe's open-circuit voltage and short-circuit current; the curves' own peaks where the
// settings give no usable figure.
FullScale full_scale(const core::MeasurementSettings& settings, const CurveFeatures& reference,
                     const CurveFeatures& test) {
    const double peak_voltage = std::max(reference.peak_voltage, test.peak_voltage);
    const double peak_current = std::max(reference.peak_current, test.peak_current);
    const double voltage = settings.max_voltage;
    const double current = settings.max_voltage / settings.internal_resistance;
    return {std::isfinite(voltage) && voltage > 0 ? voltage : peak_voltage,
            std::isfinite(current) && current > 0 ? current : peak_current};
}

// test / reference, 1 when both are next to nothing.
double ratio(double test, double reference) {
    constexpr double TINY = 1e-15;
    if (std::abs(reference) < TINY) {
        return std::abs(test) < TINY ? 1.0 : INFINITY;
    }
    return test / reference;
}

bool beyond(double value, double tolerance) {
    return !(value < tolerance && value > 1 / tolerance);
}

QString times(double value) {
    return QString::number(value, 'f', 2) + QStringLiteral(" × reference");
}

// Milliamperes as the plot shows them; microamperes where that would need an exponent.
QString current_text(double amperes) {
    if (std::abs(amperes) < 1e-5) {
        return QString::number(amperes * 1e6, 'g', 3) + QStringLiteral(" µA");
    }
    return QString::number(amperes * 1000, 'g', 3) + QStringLiteral(" mA");
}

QString volts(double value) {
    return QString::number(value, 'g', 3) + QStringLiteral(" V");
}

std::optional<double> knee_shift(const CurvePoints& reference, const CurvePoints& test,
                                 const FullScale& scale) {
    double forward = 0;
    double reverse = 0;
    for (const auto& point : reference) {
        forward = std::max(forward, point.second);
        reverse = std::min(reverse, point.second);
    }
    double sum = 0;
    int branches = 0;
    for (const double peak : {forward, reverse}) {
        if (std::abs(peak) < KNEE_BRANCH * scale.current) {
            continue;
        }
        const std::optional<double> before = knee_voltage(reference, KNEE_LEVEL * peak);
        const std::optional<double> after = knee_voltage(test, KNEE_LEVEL * peak);
        if (before && after) {
            sum += *after - *before;
            ++branches;
        }
    }
    if (branches == 0) {
        return std::nullopt;
    }
    const double shift = sum / branches;
    if (std::abs(shift) < KNEE_MIN_SHIFT) {
        return std::nullopt;
    }
    const double unmoved = loop_distance(reference, test, 0, scale.voltage, scale.current);
    const double moved = loop_distance(reference, test, shift, scale.voltage, scale.current);
    if (!(moved <= KNEE_LEFT_OVER * unmoved)) {
        return std::nullopt;
    }
    return shift;
}

}  // namespace

Explanation explain_difference(const CurvePoints& reference, const CurvePoints& test,
                               const core::MeasurementSettings& settings) {
    const CurveFeatures ref = curve_features(reference);
    const CurveFeatures tst = curve_features(test);
    const FullScale scale = full_scale(settings, ref, tst);

    if (tst.peak_current < NOTHING_OF_REFERENCE * ref.peak_current &&
        tst.peak_current < NOTHING_OF_SCALE * scale.current) {
        return {DifferenceKind::OPEN, tst.peak_current * 1000,
                QStringLiteral("open: peak current %1 (reference %2)")
                    .arg(current_text(tst.peak_current), current_text(ref.peak_current))};
    }
    if (tst.peak_voltage < NOTHING_OF_REFERENCE * ref.peak_voltage &&
        tst.peak_voltage < NOTHING_OF_SCALE * scale.voltage) {
        return {DifferenceKind::SHORT, tst.peak_voltage,
                QStringLiteral("short: peak voltage %1 (reference %2)")
                    .arg(volts(tst.peak_voltage), volts(ref.peak_voltage))};
    }

    const double box = scale.voltage * scale.current;
    const bool loops = std::max(ref.loop_area, tst.loop_area) >= LOOP_SHARE * box;
    if (!loops && ref.line_deviation < STRAIGHT_DEVIATION &&
        tst.line_deviation < STRAIGHT_DEVIATION && ref.conductance > 0 && tst.conductance > 0) {
        const double resistance = ref.conductance / tst.conductance;
        if (beyond(resistance, RESISTANCE_TOLERANCE)) {
            return {resistance < 1 ? DifferenceKind::RESISTANCE_LOWER
                                   : DifferenceKind::RESISTANCE_HIGHER,
                    resistance, QStringLiteral("resistance ") + times(resistance)};
        }
    }
    if (loops) {
        const double area = ratio(tst.loop_area, ref.loop_area);
        if (ref.loop_area < LOOP_SHARE * box / 10) {
            const double share = 100 * tst.loop_area / box;
            return {DifferenceKind::LOOP_LARGER, share,
                    QStringLiteral("loop opened: area %1 % of full scale, reference none")
                        .arg(QString::number(share, 'f', 1))};
        }
        if (beyond(area, LOOP_TOLERANCE)) {
            return {area > 1 ? DifferenceKind::LOOP_LARGER : DifferenceKind::LOOP_SMALLER, area,
                    QStringLiteral("loop area ") + times(area)};
        }
    }
    if (const std::optional<double> shift = knee_shift(reference, test, scale)) {
        return {DifferenceKind::KNEE_SHIFT, *shift,
                QStringLiteral("knee shifted %1 V").arg(QString::asprintf("%+.2f", *shift))};
    }

    const double current = ratio(tst.peak_current, ref.peak_current);
    const double voltage = ratio(tst.peak_voltage, ref.peak_voltage);
    if (!beyond(current, PEAK_TOLERANCE) && !beyond(voltage, PEAK_TOLERANCE)) {
        return {DifferenceKind::SAME, 1.0, QStringLiteral("no difference found")};
    }
    const bool by_current = std::abs(std::log(current)) >= std::abs(std::log(voltage));
    const double figure = by_current ? current : voltage;
    return {DifferenceKind::SHAPE_DIFFERS, figure,
            QStringLiteral("shape differs: peak %1 %2")
                .arg(by_current ? QStringLiteral("current") : QStringLiteral("voltage"),
                     times(figure))};
}

}  // namespace tarvel::appcore::report
