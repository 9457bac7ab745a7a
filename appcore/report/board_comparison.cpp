/*
 * Compares two boards pin by pin and gathers a report with verdicts, counts and notes.
 * compare_boards pairs the pins, then score_pin picks a measurement from each side, checks modes
 * and curves, scores them and explains the difference. A pin that cannot be judged leaves
 * score_pin as a NotComparable exception, whose reason becomes that pin's explanation, so one bad
 * pin does not stop the rest. Passes over the whole pin list follow once every pair is scored. The
 * text helpers at the end word a finished pin report. Reports hold pointers into both boards,
 * which must therefore outlive the comparison.
 */
#include "appcore/report/board_comparison.h"

#include <algorithm>
#include <cmath>

#include "appcore/compare_ivc.h"
#include "appcore/count_text.h"
#include "appcore/mode_names.h"
#include "appcore/report/learnt_samples.h"
#include "appcore/report/other_pin_match.h"
#include "appcore/report/pin_pairing.h"
#include "core/errors.h"

namespace tarvel::appcore::report {
namespace {

// Why a pin could not be compared; its text goes into the report.
class NotComparable : public std::exception {
  public:
    explicit NotComparable(QString reason) : reason_(std::move(reason)) {}
    const QString& reason() const { return reason_; }
    const char* what() const noexcept override { return "not comparable"; }

  private:
    QString reason_;
};

// The test pin was measured with other modes than the reference pin.
class OtherModes : public NotComparable {
    using NotComparable::NotComparable;
};

// Each lookup raises KeyError for a value that belongs to no mode; it is turned into a reason here
// because compare_boards catches only NotComparable.
PinModes modes_of(const core::MeasurementSettings& settings, const char* plan) {
    try {
        return {appcore::frequency_from_value(settings.probe_signal_frequency),
                appcore::voltage_from_value(settings.max_voltage),
                appcore::current_from_resistance(settings.internal_resistance)};
    } catch (const KeyError&) {
        throw NotComparable(QStringLiteral("the %1 measurement's settings are no measurement "
                                           "mode (%2 Hz, %3 V, %4 ohm)")
                                .arg(QLatin1String(plan))
                                .arg(settings.probe_signal_frequency)
                                .arg(settings.max_voltage)
                                .arg(settings.internal_resistance));
    }
}

const core::Measurement* reference_measurement(const core::Pin& pin) {
    // The pin's own rule, which refuses a pin with too many references.
    try {
        // Called only for its check, with the result dropped; the loop below then finds the entry
        // again to return a pointer into the pin's own list.
        pin.get_reference_measurement();
    } catch (const ValueError& error) {
        throw NotComparable(QStringLiteral("the reference pin: %1").arg(error.what()));
    }
    for (const core::Measurement& m : pin.measurements) {
        if (m.is_reference.value_or(false)) {
            return &m;
        }
    }
    throw NotComparable(QStringLiteral("the reference pin has no reference measurement"));
}

CurvePoints comparable_points(const core::IVCurve& curve, const char* plan,
                              const core::MeasurementSettings& settings) {
    try {
        curve.validate();
    } catch (const ValueError& error) {
        throw NotComparable(
            QStringLiteral("the %1 curve: %2").arg(QLatin1String(plan), error.what()));
    }
    // The fault check sees only what finite_points returns, and validate() has to accept the curve
    // before that. Both kinds of refusal end as the pin's reason.
    CurvePoints points = finite_points(curve);
    if (const std::optional<QString> fault = curve_fault(points, settings)) {
        throw NotComparable(QStringLiteral("the %1 curve %2").arg(QLatin1String(plan), *fault));
    }
    return points;
}

// The modes of the curve a pin alone in its plan would be compared by, when it has one.
std::optional<PinModes> lone_pin_modes(const core::Pin& pin, bool in_reference_plan) {
    // Modes are extra information for a pin without a partner, so a failure to find them is
    // swallowed. The caller then throws its own reason, that the partner is absent, instead of
    // this one.
    try {
        const core::Measurement* measurement =
            in_reference_plan ? reference_measurement(pin) : measurement_to_test(pin, nullptr);
        if (measurement != nullptr) {
            return modes_of(measurement->settings, in_reference_plan ? "reference" : "test");
        }
    } catch (const NotComparable&) {
    }
    return std::nullopt;
}

// Fills the report as it goes, so whatever was set before a throw, such as the modes and the
// measurement pointers, stays in it. compare_boards resets only the verdict, score and difference
// and replaces the explanation.
void score_pin(PinReport& report, const PinPair& pair, double threshold) {
    if (pair.reference == nullptr) {
        report.modes = lone_pin_modes(*pair.test, false);
        throw NotComparable(QStringLiteral("pin only in the test plan"));
    }
    if (pair.test == nullptr) {
        report.modes = lone_pin_modes(*pair.reference, true);
        throw NotComparable(QStringLiteral("pin missing from the test plan"));
    }
    report.reference = reference_measurement(*pair.reference);
    const core::MeasurementSettings& settings = report.reference->settings;
    report.modes = modes_of(settings, "reference");
    // The reference's exact settings are passed as a preference only; the result may have others,
    // which is why the modes are checked next.
    report.test = measurement_to_test(*pair.test, &settings);
    if (report.test == nullptr) {
        throw NotComparable(QStringLiteral("the test pin has no measurement"));
    }
    // Modes are compared instead of raw settings. Settings that match no mode at all raise the
    // plain NotComparable here, and such a pin is not counted among those with other modes.
    const PinModes test_modes = modes_of(report.test->settings, "test");
    if (test_modes != *report.modes) {
        throw OtherModes(QStringLiteral("measured with other modes in the test plan (%1)")
                             .arg(modes_name(test_modes)));
    }
    // Both curves are checked against the reference's settings, the same ones the explanation uses
    // below.
    const CurvePoints ref_points = comparable_points(report.reference->ivc, "reference", settings);
    const CurvePoints test_points = comparable_points(report.test->ivc, "test", settings);

    double score = 0;
    try {
        score = appcore::compare_ivc(report.reference->ivc, report.test->ivc, report.modes->voltage,
                                     report.modes->current);
    } catch (const OSError&) {
        // An OSError is not the pin's fault: it passes through compare_boards and ends the whole
        // comparison. This handler has to come before the general one, which would turn the error
        // into a reason for one pin.
        throw;
    } catch (const std::exception& error) {
        throw NotComparable(QStringLiteral("the comparison failed: %1").arg(error.what()));
    }
    // A NaN would fail the pin and a negative score would pass it in the threshold test below, so
    // neither may reach it.
    if (!std::isfinite(score) || score < 0) {
        throw NotComparable(QStringLiteral("the comparison gave no score (%1)").arg(score));
    }
    report.score = score;
    // The limit itself fails: with a threshold of 0.2, a score of 0.2 is FAILED and 0.19 is
    // PASSED.
    report.verdict = score < threshold ? Verdict::PASSED : Verdict::FAILED;
    Explanation explanation = explain_difference(ref_points, test_points, settings);
    if (report.verdict == Verdict::FAILED && explanation.kind == DifferenceKind::SAME) {
        // The score sees a difference the figures do not name: say where the curves part.
        explanation = shape_difference(ref_points, test_points, settings);
    }
    report.difference = explanation.kind;
    report.explanation = explanation.text;
    // Runs last because it is handed the report with the score, verdict and explanation already in
    // place.
    judge_by_learnt_samples(report, *pair.reference, ref_points, test_points, threshold);
}

}  // namespace

// Picks, in this order, the first non-reference measurement with the wanted settings, the first
// non-reference one, the first reference, or nullptr for a pin without measurements. With test
// measurements A and B and the settings of B wanted, B is returned although A comes first. A null
// `wanted` skips the first choice.
const core::Measurement* measurement_to_test(const core::Pin& pin,
                                             const core::MeasurementSettings* wanted) {
    const core::Measurement* first_test = nullptr;
    const core::Measurement* reference = nullptr;
    for (const core::Measurement& m : pin.measurements) {
        // Tested before the settings, so a reference curve with the wanted settings cannot win
        // over a real test measurement.
        if (m.is_reference.value_or(false)) {
            reference = reference != nullptr ? reference : &m;
        } else if (wanted != nullptr && m.settings == *wanted) {
            return &m;
        } else if (first_test == nullptr) {
            first_test = &m;
        }
    }
    return first_test != nullptr ? first_test : reference;
}

double default_threshold() {
    return appcore::DEFAULT_SCORE_THRESHOLD;
}

QString modes_name(const PinModes& modes) {
    return QStringLiteral("%1 %2 %3")
        .arg(frequency_name(modes.frequency), voltage_name(modes.voltage),
             current_name(modes.current));
}

QString rule_name(Rule rule) {
    return rule == Rule::SCORE ? QStringLiteral("score") : QStringLiteral("learnt spread");
}

QString verdict_name(Verdict verdict) {
    switch (verdict) {
        case Verdict::PASSED:
            return QStringLiteral("passed");
        case Verdict::FAILED:
            return QStringLiteral("failed");
        case Verdict::NOT_COMPARABLE:
            break;
    }
    return QStringLiteral("not comparable");
}

BoardComparison compare_boards(const core::Board& reference, const core::Board& test,
                               double threshold) {
    PlanPairing pairing = pair_pins(reference, test);
    BoardComparison comparison;
    comparison.shape_notes = std::move(pairing.shape_notes);
    comparison.threshold = threshold;
    comparison.pins.reserve(pairing.pairs.size());
    std::size_t other_modes = 0;
    for (const PinPair& pair : pairing.pairs) {
        // A pair has at least one side. The reference side is preferred for the comment and
        // position, and the test side stands in when the pin exists only there.
        const core::Pin& place = pair.reference != nullptr ? *pair.reference : *pair.test;
        const bool in_reference = pair.reference_element.has_value();
        const std::size_t element_index =
            in_reference ? *pair.reference_element : *pair.test_element;
        // The index counts within the board it came from, so the board must be chosen by the same
        // condition.
        const core::Element& element = (in_reference ? reference : test).elements[element_index];
        // Starts as NOT_COMPARABLE with no score; only a completed scoring in score_pin changes
        // that.
        PinReport report{pair,
                         element.name,
                         in_reference ? element_label(element_index, element)
                                      : element_label(element_index, element) +
                                            QStringLiteral(" of the test plan"),
                         place.comment,
                         place.x,
                         place.y,
                         std::nullopt,
                         std::nullopt,
                         Verdict::NOT_COMPARABLE,
                         std::nullopt,
                         QString(),
                         Rule::SCORE,
                         QString(),
                         nullptr,
                         nullptr,
                         {}};
        try {
            score_pin(report, pair, threshold);
        } catch (const NotComparable& failure) {
            // The throw may come after a score and verdict were stored, so they are cleared to
            // keep a pin without a verdict from showing either.
            report.verdict = Verdict::NOT_COMPARABLE;
            report.score.reset();
            report.difference.reset();
            report.explanation = failure.reason();
            // The exception's type is the only mark of this case; the comparison adds 1 or 0.
            other_modes += dynamic_cast<const OtherModes*>(&failure) != nullptr;
        }
        (report.verdict == Verdict::PASSED   ? comparison.passed
         : report.verdict == Verdict::FAILED ? comparison.failed
                                             : comparison.not_comparable)++;
        // Has to read the report before the next line moves it away.
        comparison.passed_with_difference += passed_with_difference(report);
        comparison.pins.push_back(std::move(report));
    }
    // Needs the finished list, as it works across pins, so it cannot run inside the loop.
    find_other_pin_matches(comparison.pins, threshold);
    const auto learnt = static_cast<std::size_t>(
        std::count_if(comparison.pins.begin(), comparison.pins.end(),
                      [](const PinReport& pin) { return pin.rule == Rule::LEARNT_SPREAD; }));
    if (learnt > 0) {
        comparison.notes << QStringLiteral(
                                "%1 judged against the spread of the good boards learnt on them")
                                .arg(count_text(learnt, "pin", "pins"));
    }
    if (other_modes > 0) {
        comparison.shape_notes
            << QStringLiteral("%1 of the test plan %2 measured with other modes than the reference")
                   .arg(count_text(other_modes, "pin", "pins"),
                        QLatin1String(other_modes == 1 ? "was" : "were"));
    }
    return comparison;
}

// Does not check the files itself: call it only when both plans come from the same one. A test
// measurement that is a reference means measurement_to_test found nothing else on that pin, and
// one such pin is enough for the note.
void note_same_file(BoardComparison& comparison) {
    const bool self_compared =
        std::any_of(comparison.pins.begin(), comparison.pins.end(), [](const PinReport& pin) {
            return pin.test != nullptr && pin.test->is_reference.value_or(false);
        });
    if (self_compared) {
        comparison.notes << QStringLiteral(
            "the reference and test plans are the same file and its reference curves were "
            "compared with themselves: a pass means nothing");
    }
}

QString reference_pin_text(const PinReport& pin) {
    const std::optional<PinPlace>& place = pin.pair.reference_place;
    // Indices count from 0 and the text from 1, so pin index 0 reads "1".
    return place ? QString::number(place->pin + 1) : QString();
}

QString test_pin_text(const PinReport& pin) {
    const std::optional<PinPlace>& place = pin.pair.test_place;
    if (!place) {
        return QString();
    }
    // An absent reference element never equals the place's, so a pin found only in the test plan
    // takes the long form: element index 2 and pin index 4 give "element 3, pin 5".
    if (pin.pair.reference_element == place->element) {
        return QString::number(place->pin + 1);
    }
    return QStringLiteral("element %1, pin %2").arg(place->element + 1).arg(place->pin + 1);
}

QString pin_title(const PinReport& pin) {
    const QString reference = reference_pin_text(pin);
    const QString test = test_pin_text(pin);
    if (reference.isEmpty()) {
        return QStringLiteral("%1, test pin %2").arg(pin.element_label, test);
    }
    QString title = QStringLiteral("%1, pin %2").arg(pin.element_label, reference);
    // The test pin is named only when its text differs: pin 4 matched to pin 5 of the same element
    // ends in "pin 4 against test pin 5".
    if (!test.isEmpty() && test != reference) {
        title += QStringLiteral(" against test pin ") + test;
    }
    return title;
}

bool passed_with_difference(const PinReport& pin) {
    // Within the learnt spread, what the figures name is how good boards differ.
    return pin.verdict == Verdict::PASSED && pin.rule == Rule::SCORE && pin.difference &&
           *pin.difference != DifferenceKind::SAME;
}

std::optional<int> percentage(const PinReport& pin) {
    // Pins that are not comparable have no score and so no percentage, which keeps them distinct
    // from a score of zero.
    return pin.score ? appcore::score_percent(*pin.score) : std::nullopt;
}

}  // namespace tarvel::appcore::report
