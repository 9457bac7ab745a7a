#include "appcore/report/curve_explanation.h"

#include <algorithm>
#include <cmath>

#include "appcore/count_text.h"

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
// No probe measures beyond this many times its open-circuit voltage or short-circuit current.
constexpr double PROBE_RANGE = 10;
// A curve is a linear part's when its first harmonic leaves less than this share of it; the
// part is a capacitor when its susceptance is this share of its admittance. A resistance
// across it counts from this share of the reference's admittance.
constexpr double LINEAR_DISTORTION = 0.1;
constexpr double CAPACITIVE_SHARE = 0.3;
constexpr double LEAK_SHARE = 0.15;
constexpr double CAPACITANCE_TOLERANCE = 1.1;
// A junction conducts one way when the current of that way is this many times the other's.
constexpr double ONE_WAY = 3;

struct FullScale {
    double voltage;  // V
    double current;  // A
};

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

bool beyond(double value, double tolerance) {
    return !(value < tolerance && value > 1 / tolerance);
}

// A figure with `decimals` decimals where that is short, else in three significant digits, so
// that no figure reads as a long row of digits.
QString figure_text(double value, int decimals) {
    return std::abs(value) < 1000 ? QString::number(value, 'f', decimals)
                                  : QString::number(value, 'g', 3);
}

QString times(double value) {
    return figure_text(value, 2) + QStringLiteral(" × reference");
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

// "2.20 µF", "10.0 kΩ": three significant digits after the prefix that keeps them short.
QString si_text(double value, const char* unit) {
    static const std::pair<double, const char*> PREFIXES[] = {
        {1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "µ"}, {1e-9, "n"}};
    for (const auto& [size, prefix] : PREFIXES) {
        if (std::abs(value) >= size) {
            const double scaled = value / size;
            const int decimals = std::abs(scaled) >= 100 ? 0 : std::abs(scaled) >= 10 ? 1 : 2;
            return QString::number(scaled, 'f', decimals) +
                   QStringLiteral(" %1%2").arg(QString::fromUtf8(prefix), QString::fromUtf8(unit));
        }
    }
    return QString::number(value * 1e12, 'g', 3) + QStringLiteral(" p") + QString::fromUtf8(unit);
}

QString signed_volts(double value) {
    return (value > 0 ? QStringLiteral("+") : QString()) + figure_text(value, 2) +
           QStringLiteral(" V");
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

// A capacitor whose capacitance changed or that leaks through a resistance across it, told from
// both curves' admittance: right in direction whether the part's reactance lies below or above
// the probe's internal resistance, where the loop's area grows one way and shrinks the other.
std::optional<Explanation> capacitor_change(const CurvePoints& reference, const CurvePoints& test,
                                            const core::MeasurementSettings& settings,
                                            const FullScale& scale) {
    const std::optional<FirstHarmonic> ref =
        first_harmonic(reference, scale.voltage, scale.current);
    const std::optional<FirstHarmonic> tst = first_harmonic(test, scale.voltage, scale.current);
    if (!ref || !tst || !(ref->distortion < LINEAR_DISTORTION) ||
        !(tst->distortion < LINEAR_DISTORTION)) {
        return std::nullopt;
    }
    // Measurers run round the loop either way, which turns the susceptance's sign: only its
    // size is the capacitance's, and both curves must run the same way.
    const double magnitude = std::abs(ref->admittance);
    const double ref_susceptance = std::abs(ref->admittance.imag());
    const double test_susceptance = std::abs(tst->admittance.imag());
    if (!(ref_susceptance > CAPACITIVE_SHARE * magnitude) ||
        !(ref->admittance.imag() * tst->admittance.imag() > 0)) {
        return std::nullopt;
    }
    const double omega = 2 * M_PI * settings.probe_signal_frequency;
    const double ratio = test_susceptance / ref_susceptance;
    if (beyond(ratio, CAPACITANCE_TOLERANCE)) {
        QString text = QStringLiteral("capacitance ") + times(ratio);
        if (omega > 0) {
            text += QStringLiteral(" (%1 → %2)")
                        .arg(si_text(ref_susceptance / omega, "F"),
                             si_text(test_susceptance / omega, "F"));
        }
        return Explanation{
            ratio > 1 ? DifferenceKind::CAPACITANCE_HIGHER : DifferenceKind::CAPACITANCE_LOWER,
            ratio, text};
    }
    const double leak = tst->admittance.real() - ref->admittance.real();
    if (leak > LEAK_SHARE * magnitude) {
        return Explanation{DifferenceKind::PARALLEL_RESISTANCE, 1 / leak,
                           QStringLiteral("resistance in parallel: ") + si_text(1 / leak, "Ω")};
    }
    return std::nullopt;
}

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

// A junction that leaks: where the reference blocks, the test curve carries a current that
// grows with the voltage, as through a resistance across the junction.
std::optional<Explanation> junction_leak(const CurvePoints& reference, const CurvePoints& test,
                                         const CurveFeatures& tst, const FullScale& scale) {
    const auto [forward, reverse] = currents_each_way(reference);
    const bool forward_only = forward > ONE_WAY * reverse;
    if (!forward_only && !(reverse > ONE_WAY * forward)) {
        return std::nullopt;
    }
    // A forward junction blocks negative voltages, a reverse one positive voltages.
    const double leak =
        side_conductance(test, forward_only) - side_conductance(reference, forward_only);
    if (!(leak * tst.peak_voltage > KNEE_BRANCH * scale.current)) {
        return std::nullopt;
    }
    return Explanation{DifferenceKind::PARALLEL_RESISTANCE, 1 / leak,
                       QStringLiteral("resistance in parallel: ") + si_text(1 / leak, "Ω")};
}

// A junction that conducts one way in the reference and the other way in the test, and whose
// test curve turned round (both axes negated) lies close to the reference.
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
    if (!(std::abs(shift) >= KNEE_MIN_SHIFT)) {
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
        const double resistance = ref.conductance / tst.conductance;
        if (beyond(resistance, RESISTANCE_TOLERANCE)) {
            return {resistance < 1 ? DifferenceKind::RESISTANCE_LOWER
                                   : DifferenceKind::RESISTANCE_HIGHER,
                    resistance, QStringLiteral("resistance ") + times(resistance)};
        }
    }
    if (const std::optional<Explanation> change =
            capacitor_change(reference, test, settings, scale)) {
        return *change;
    }
    if (loops) {
        // The reference's area is not next to nothing here, so the ratio is finite.
        if (ref.loop_area < LOOP_SHARE * box / 10) {
            const double share = 100 * tst.loop_area / box;
            return {DifferenceKind::LOOP_LARGER, share,
                    QStringLiteral("loop opened: area %1 % of full scale, reference none")
                        .arg(figure_text(share, 1))};
        }
        const double area = tst.loop_area / ref.loop_area;
        if (beyond(area, LOOP_TOLERANCE)) {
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
    if (const std::optional<double> shift = knee_shift(reference, test, scale)) {
        return {DifferenceKind::KNEE_SHIFT, *shift,
                QStringLiteral("knee shifted %1%2 V")
                    .arg(*shift > 0 ? QStringLiteral("+") : QString(), figure_text(*shift, 2))};
    }

    // A reference peak that is next to nothing beside a test peak that is not was named above.
    const double current = peak_ratio(tst.peak_current, ref.peak_current, scale.current);
    const double voltage = peak_ratio(tst.peak_voltage, ref.peak_voltage, scale.voltage);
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
