#include "appcore/report/linear_part_explanation.h"

#include <algorithm>
#include <cmath>

#include "appcore/report/explanation_text.h"

namespace tarvel::appcore::report {
namespace {

// A curve is a linear part's when its first harmonic leaves less than this share of it, and
// noise hides neither axis while the harmonic's amplitude on it is known to this relative
// error. The part is a capacitor when its susceptance is this share of its admittance. A
// resistance across it counts from this share of the reference's admittance.
constexpr double LINEAR_DISTORTION = 0.1;
constexpr double HARMONIC_ERROR = 0.2;
constexpr double CAPACITIVE_SHARE = 0.3;
constexpr double LEAK_SHARE = 0.15;
// Ratios closer to 1 than this count as unchanged; where noise leaves the harmonics less well
// known, the ratio must also lie beyond this many times their errors.
constexpr double CAPACITANCE_TOLERANCE = 1.1;
constexpr double ERRORS_APART = 3;

bool linear(const FirstHarmonic& harmonic) {
    return harmonic.distortion < LINEAR_DISTORTION;
}

bool clean(const FirstHarmonic& harmonic) {
    return linear(harmonic) && harmonic.voltage_error < HARMONIC_ERROR &&
           harmonic.current_error < HARMONIC_ERROR;
}

bool capacitive(const FirstHarmonic& harmonic) {
    return std::abs(harmonic.admittance.imag()) > CAPACITIVE_SHARE * std::abs(harmonic.admittance);
}

// The relative error of the ratio of two admittances.
double ratio_error(const FirstHarmonic& a, const FirstHarmonic& b) {
    return std::sqrt(a.voltage_error * a.voltage_error + a.current_error * a.current_error +
                     b.voltage_error * b.voltage_error + b.current_error * b.current_error);
}

}  // namespace

bool both_linear(const CurvePoints& reference, const CurvePoints& test, const FullScale& scale) {
    const std::optional<FirstHarmonic> ref =
        first_harmonic(reference, scale.voltage, scale.current);
    const std::optional<FirstHarmonic> tst = first_harmonic(test, scale.voltage, scale.current);
    return ref && tst && linear(*ref) && linear(*tst);
}

// Told from both curves' admittance: right in direction whether a capacitor's reactance lies
// below or above the probe's internal resistance, where the loop's area grows one way and
// shrinks the other.
std::optional<Explanation> linear_part_change(const CurvePoints& reference, const CurvePoints& test,
                                              const core::MeasurementSettings& settings,
                                              const FullScale& scale) {
    const std::optional<FirstHarmonic> ref =
        first_harmonic(reference, scale.voltage, scale.current);
    const std::optional<FirstHarmonic> tst = first_harmonic(test, scale.voltage, scale.current);
    if (!ref || !tst || !clean(*ref) || !clean(*tst)) {
        return std::nullopt;
    }
    const double magnitude = std::abs(ref->admittance);
    const double leak = tst->admittance.real() - ref->admittance.real();
    const bool capacitor = capacitive(*ref);
    if (capacitor && leak > LEAK_SHARE * magnitude) {
        return Explanation{DifferenceKind::PARALLEL_RESISTANCE, 1 / leak,
                           QStringLiteral("resistance in parallel: ") + si_text(1 / leak, "Ω")};
    }
    if (!capacitor && !capacitive(*tst)) {
        const double ratio = ref->admittance.real() / tst->admittance.real();
        if (!(ratio > 0) || !ratio_changed(ratio, 1 + ERRORS_APART * ratio_error(*ref, *tst))) {
            return std::nullopt;
        }
        return resistance_change(ratio);
    }
    // Measurers run round the loop either way, which turns the susceptance's sign: only its
    // size is the capacitance's, and both curves must run the same way.
    if (!capacitor || !(ref->admittance.imag() * tst->admittance.imag() > 0)) {
        return std::nullopt;
    }
    const double ref_susceptance = std::abs(ref->admittance.imag());
    const double test_susceptance = std::abs(tst->admittance.imag());
    const double ratio = test_susceptance / ref_susceptance;
    if (!ratio_changed(
            ratio, std::max(CAPACITANCE_TOLERANCE, 1 + ERRORS_APART * ratio_error(*ref, *tst)))) {
        return std::nullopt;
    }
    QString text = QStringLiteral("capacitance ") + times(ratio);
    const double omega = 2 * M_PI * settings.probe_signal_frequency;
    if (omega > 0) {
        text +=
            QStringLiteral(" (%1 → %2)")
                .arg(si_text(ref_susceptance / omega, "F"), si_text(test_susceptance / omega, "F"));
    }
    return Explanation{
        ratio > 1 ? DifferenceKind::CAPACITANCE_HIGHER : DifferenceKind::CAPACITANCE_LOWER, ratio,
        text};
}

}  // namespace tarvel::appcore::report
