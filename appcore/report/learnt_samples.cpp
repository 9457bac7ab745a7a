/*
 * Checks, gathers and applies the curves of further good boards for a pin. Both ways in rest on
 * learnt_sample_fault: learn_from_good_boards gives up on the first faulty curve, whereas
 * pin_spread only leaves such a sample out and notes why. The first turns boards into a copy of
 * the reference plan with samples on its pins; the second turns a pin's samples into a spread.
 * judge_by_learnt_samples then amends a report by that spread, so the report's reference, score,
 * verdict and difference must be filled in before it runs.
 */
#include "appcore/report/learnt_samples.h"

#include <cmath>
#include <map>

#include "appcore/compare_ivc.h"
#include "appcore/count_text.h"
#include "appcore/report/curve_explanation.h"
#include "appcore/report/pin_pairing.h"
#include "core/errors.h"

namespace tarvel::appcore::report {
namespace {

// "100Hz 5V 2.5mA", or the bare figures of settings that are no measurement mode.
QString settings_text(const core::MeasurementSettings& settings) {
    try {
        return modes_name({frequency_from_value(settings.probe_signal_frequency),
                           voltage_from_value(settings.max_voltage),
                           current_from_resistance(settings.internal_resistance)});
    } catch (const KeyError&) {
        return QStringLiteral("%1 Hz %2 V %3 ohm")
            .arg(settings.probe_signal_frequency)
            .arg(settings.max_voltage)
            .arg(settings.internal_resistance);
    }
}

// One NaN or infinity on either axis refuses the whole curve. This looks at the raw values, so
// that a sample is not judged on whatever finite points it has left.
bool all_finite(const core::IVCurve& curve) {
    for (const std::vector<double>* values : {&curve.voltages, &curve.currents}) {
        for (const double value : *values) {
            if (!std::isfinite(value)) {
                return false;
            }
        }
    }
    return true;
}

// Six significant digits hide the rounding of binary fractions: 0.07 gives 7.000000000000001 and
// shows as 7 %, while 0.125 still shows as 12.5 %.
QString percent_text(double fraction) {
    return QString::number(100 * fraction, 'g', 6) + QStringLiteral(" %");
}

// A score equal to the threshold reads "at or above", in step with learnt_sample_fault, which
// accepts only scores strictly below it.
QString score_text(double score, double threshold) {
    const std::optional<int> percent = appcore::score_percent(score);
    return QStringLiteral("score %1 % %2 %3")
        .arg(percent ? QString::number(*percent) : QStringLiteral("-"),
             score < threshold ? QStringLiteral("below") : QStringLiteral("at or above"),
             percent_text(threshold));
}

// The pin's learnt samples that are good boards' curves, and why the others are not.
std::vector<const core::IVCurve*> usable_samples(const core::Pin& pin,
                                                 const core::Measurement& reference,
                                                 double threshold, QStringList& refused) {
    std::vector<const core::IVCurve*> usable;
    for (std::size_t k = 0; k < pin.learnt_samples.size(); ++k) {
        const core::Measurement& sample = pin.learnt_samples[k];
        if (const std::optional<QString> fault =
                learnt_sample_fault(reference, sample, threshold)) {
            // The fault goes in last because its text may hold percent signs, and a chained arg()
            // searches everything inserted before it for place markers. Samples are numbered from
            // 1 by their place on the pin, refused ones included.
            refused << QStringLiteral("sample %1: %2").arg(k + 1).arg(*fault);
        } else {
            usable.push_back(&sample.ivc);
        }
    }
    return usable;
}

// "element 2 (R2), pin 1": the pin's place in the reference plan, else in the good board's.
QString pin_label(const PinPair& pair, const core::Board& reference, const core::Board& good) {
    // At least one of the two places must be set. The element index belongs to the board the place
    // came from, so place and board are switched together.
    const bool in_reference = pair.reference_place.has_value();
    const PinPlace& place = in_reference ? *pair.reference_place : *pair.test_place;
    const core::Board& board = in_reference ? reference : good;
    return QStringLiteral("%1, pin %2")
        .arg(element_label(place.element, board.elements[place.element]))
        .arg(place.pin + 1);
}

// The good board's curves of the reference plan's pins, after every check.
void learn_board(const core::Board& reference, const GoodBoard& good,
                 std::map<const core::Pin*, std::vector<core::Measurement>>& samples) {
    // Appends one curve per pair to the pin's entry in samples and throws at the first pair that
    // fails a check. Entries added before the throw stay in the map, which the caller drops with
    // the exception.
    const PlanPairing pairing = pair_pins(reference, *good.board);
    const QString board = QStringLiteral("good board '%1'").arg(good.name);
    for (const PinPair& pair : pairing.pairs) {
        // A pair with one side empty is a pin that only one of the plans has. It is refused before
        // either pointer is followed below.
        if (pair.reference == nullptr || pair.test == nullptr) {
            throw ValueError(
                QStringLiteral("%1 does not pair with the reference plan: %2 is %3 (%4)")
                    .arg(board, pin_label(pair, reference, *good.board),
                         pair.test == nullptr ? QStringLiteral("missing from it")
                                              : QStringLiteral("only in it"),
                         pairing.shape_notes.join(QStringLiteral("; ")))
                    .toStdString());
        }
        const std::optional<core::Measurement> ref = pair.reference->get_reference_measurement();
        if (!ref) {
            throw ValueError(QStringLiteral("%1 of the reference plan has no reference measurement")
                                 .arg(pin_label(pair, reference, *good.board))
                                 .toStdString());
        }
        const core::Measurement* curve = measurement_to_test(*pair.test, &ref->settings);
        if (curve == nullptr) {
            throw ValueError(QStringLiteral("%1, %2: the pin has no measurement")
                                 .arg(board, pin_label(pair, reference, *good.board))
                                 .toStdString());
        }
        // Curves are admitted at the default threshold. pin_spread checks them again at its
        // caller's threshold, so a stricter one there can still refuse a curve learnt here.
        if (const std::optional<QString> fault =
                learnt_sample_fault(*ref, *curve, default_threshold())) {
            throw ValueError(QStringLiteral("%1, %2: %3")
                                 .arg(board, pin_label(pair, reference, *good.board), *fault)
                                 .toStdString());
        }
        // The key is the address of the reference plan's own pin, by which learn_from_good_boards
        // finds the samples again.
        samples[pair.reference].emplace_back(
            curve->settings, curve->ivc,
            QStringLiteral("good board %1").arg(good.name).toStdString());
    }
}

}  // namespace

std::optional<QString> learnt_sample_fault(const core::Measurement& reference,
                                           const core::Measurement& sample, double threshold) {
    // Settings come first: the comparison below takes one voltage and one current for both curves,
    // which holds only when both were measured alike.
    if (!(sample.settings == reference.settings)) {
        return QStringLiteral("measured with other modes (%1) than the reference (%2)")
            .arg(settings_text(sample.settings), settings_text(reference.settings));
    }
    try {
        sample.ivc.validate();
    } catch (const ValueError& error) {
        return QStringLiteral("its curve is none: %1").arg(QString::fromUtf8(error.what()));
    }
    if (!all_finite(sample.ivc)) {
        return QStringLiteral("its curve holds points that are not finite");
    }
    const CurvePoints points = finite_points(sample.ivc);
    if (const std::optional<QString> fault = curve_fault(points, sample.settings)) {
        return QStringLiteral("its curve %1").arg(*fault);
    }
    double score = 0;
    try {
        score =
            compare_ivc(reference.ivc, sample.ivc, voltage_from_value(sample.settings.max_voltage),
                        current_from_resistance(sample.settings.internal_resistance));
    } catch (const OSError&) {
        // This clause must stand before the one for std::exception. A comparison library that
        // cannot be loaded says nothing about the sample, so it must not become a fault text that
        // blames the curve.
        throw;
    } catch (const std::exception& error) {
        return QStringLiteral("its curve has no score: %1").arg(QString::fromUtf8(error.what()));
    }
    // Written as a negation so that a NaN score is refused too. With a threshold of 0.15, a score
    // of 0.15 is refused and 0.149 passes.
    if (!(score < threshold)) {
        return QStringLiteral("its curve fails against the reference (%1): no good board's")
            .arg(score_text(score, threshold));
    }
    return std::nullopt;
}

core::Board learn_from_good_boards(const core::Board& reference,
                                   const std::vector<GoodBoard>& good_boards) {
    if (good_boards.size() < MIN_LEARNT_SAMPLES) {
        throw ValueError(QStringLiteral("%1 gives no spread to learn: at least %2 are needed")
                             .arg(count_text(good_boards.size(), "good board", "good boards"))
                             .arg(MIN_LEARNT_SAMPLES)
                             .toStdString());
    }
    // Filled from all the boards before the plan is copied, so a fault in the last board leaves no
    // half-learnt plan behind.
    std::map<const core::Pin*, std::vector<core::Measurement>> samples;
    for (const GoodBoard& good : good_boards) {
        learn_board(reference, good, samples);
    }
    // The copy has the same elements and pins in the same order, so e and p index both plans. The
    // lookup has to use the address in reference, as the copy's pins lie elsewhere.
    core::Board learnt = reference;
    for (std::size_t e = 0; e < learnt.elements.size(); ++e) {
        for (std::size_t p = 0; p < learnt.elements[e].pins.size(); ++p) {
            // Old samples are replaced, not added to. A pin without an entry gets an empty list,
            // because operator[] creates one. Moving out is fine as each key is looked up once.
            learnt.elements[e].pins[p].learnt_samples =
                std::move(samples[&reference.elements[e].pins[p]]);
        }
    }
    return learnt;
}

PinSpread pin_spread(const core::Pin& pin, const core::Measurement& reference,
                     const CurvePoints& reference_points, double threshold) {
    PinSpread learnt;
    learnt.good_boards = usable_samples(pin, reference, threshold, learnt.unused);
    std::vector<CurvePoints> samples;
    for (const core::IVCurve* curve : learnt.good_boards) {
        samples.push_back(finite_points(*curve));
    }
    QString why_not;
    // Counted after the refusals: of three samples with two refused, one is left, and the pin has
    // no spread.
    if (samples.size() < MIN_LEARNT_SAMPLES) {
        why_not = QStringLiteral("%1 gives no spread")
                      .arg(count_text(samples.size(), "good learnt sample", "good learnt samples"));
    } else {
        learnt.spread = learn_spread(reference_points, samples, reference.settings, why_not);
    }
    // The reason for the missing spread goes ahead of the refusals of single samples, so the
    // joined text opens with the outcome.
    if (!learnt.spread) {
        learnt.unused.prepend(why_not);
    }
    return learnt;
}

void judge_by_learnt_samples(PinReport& report, const core::Pin& reference_pin,
                             const CurvePoints& reference, const CurvePoints& test,
                             double threshold) {
    // A report without a score counts as 1.0, which is not below any threshold up to 1.
    const double score = report.score.value_or(1.0);
    // The score rule is entered first, so both early returns below leave a complete report with
    // its verdict untouched.
    report.rule = Rule::SCORE;
    report.rule_reason = score_text(score, threshold);
    if (reference_pin.learnt_samples.empty()) {
        return;
    }
    const PinSpread learnt = pin_spread(reference_pin, *report.reference, reference, threshold);
    if (!learnt.spread) {
        report.rule_reason += QStringLiteral("; learnt samples not used: ") +
                              learnt.unused.join(QStringLiteral("; "));
        return;
    }
    const SpreadJudgement judgement = judge_by_spread(*learnt.spread, reference, test);
    report.rule = Rule::LEARNT_SPREAD;
    // These pointers lead into reference_pin's samples, so that pin must live as long as the
    // report's curves are used.
    report.good_boards = learnt.good_boards;
    const QString spread_text =
        QStringLiteral("%1 the spread of %2: %3")
            .arg(judgement.within ? QStringLiteral("within") : QStringLiteral("outside"),
                 count_text(learnt.good_boards.size(), "good board", "good boards"),
                 judgement.text);
    // A score at or above the threshold stays in the reason ahead of the spread, since the pin
    // fails by it even when its measures lie within.
    report.rule_reason = score < threshold ? spread_text : report.rule_reason + "; " + spread_text;
    if (!learnt.unused.isEmpty()) {
        report.rule_reason +=
            QStringLiteral("; not used: ") + learnt.unused.join(QStringLiteral("; "));
    }
    // The spread can only turn a verdict to failed; lying within it does not lift a failure by
    // score. A difference already found keeps its explanation, and only a pin explained as the
    // same takes the spread's text.
    if (!judgement.within) {
        report.verdict = Verdict::FAILED;
        if (report.difference == DifferenceKind::SAME) {
            report.explanation = judgement.text;
        }
    }
}

}  // namespace tarvel::appcore::report
