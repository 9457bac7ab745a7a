#include "appcore/report/capacitor_explanation.h"

#include <cmath>

#include "appcore/report/explanation_text.h"

namespace tarvel::appcore::report {
namespace {

// A curve is a linear part's when its first harmonic leaves less than this share of it; the
// part is a capacitor when its susceptance is this share of its admittance. A resistance
// across it counts from this share of the reference's admittance.
constexpr double LINEAR_DISTORTION = 0.1;
constexpr double CAPACITIVE_SHARE = 0.3;
constexpr double LEAK_SHARE = 0.15;
constexpr double CAPACITANCE_TOLERANCE = 1.1;

}  // namespace

// Told from both curves' admittance: right in direction whether the part's reactance lies
// below or above the probe's internal resistance, where the loop's area grows one way and
// shrinks the other.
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
    if (ratio_changed(ratio, CAPACITANCE_TOLERANCE)) {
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

}  // namespace tarvel::appcore::report
