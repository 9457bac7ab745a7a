#pragma once

// The learnt samples of a pin: the curves of further known-good boards, kept beside the
// reference so that the pin is judged against the spread of good boards. Here they are
// checked, learnt from plans of good boards, and used to judge a compared pin.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "appcore/report/board_comparison.h"
#include "appcore/report/curve_features.h"
#include "appcore/report/learnt_spread.h"
#include "core/elements/board.h"

namespace tarvel::appcore::report {

// Why `sample` is no good board's curve for a pin whose reference measurement is `reference`:
// measured with other settings, a curve with points that are not finite or that cannot be
// compared, or one that fails against the reference by the score at `threshold`. Absent when
// it is one. A comparison library that cannot be loaded is an OSError.
std::optional<QString> learnt_sample_fault(const core::Measurement& reference,
                                           const core::Measurement& sample, double threshold);

// A plan of a known-good board, named as the user named it.
struct GoodBoard {
    QString name;
    const core::Board* board;
};

// The reference plan with the learnt samples of every pin replaced by the good boards' curves
// of that pin, paired as the report pairs pins. A ValueError, naming the board and the pin,
// when fewer than MIN_LEARNT_SAMPLES boards are given (no spread), when a board's pins do not
// pair with the reference's, when a reference pin has no reference measurement, and when a
// curve is none of a good board (learnt_sample_fault at the default threshold).
core::Board learn_from_good_boards(const core::Board& reference,
                                   const std::vector<GoodBoard>& good_boards);

// The spread learnt on a pin whose reference measurement is `reference` (its finite points
// `reference_points`): learnt from the samples that are good boards' curves at `threshold`. A
// live view takes it once per pin and judges each curve with judge_by_spread.
struct PinSpread {
    std::optional<LearntSpread> spread;             // absent when the samples make none
    std::vector<const core::IVCurve*> good_boards;  // the samples used, pointing into the pin
    QStringList unused;  // why the other samples (or, without a spread, all) are not used
};
PinSpread pin_spread(const core::Pin& pin, const core::Measurement& reference,
                     const CurvePoints& reference_points, double threshold);

// Judges a compared pin by its reference pin's learnt samples, when they make a spread: the pin
// fails when its score reaches the threshold or a measure lies outside the spread. Otherwise
// the score judges as before. Either way the report says which rule judged and why; a pin that
// fails outside the spread where the explanation found no difference is explained by the
// spread, and the good boards' curves are kept for its plot.
void judge_by_learnt_samples(PinReport& report, const core::Pin& reference_pin,
                             const CurvePoints& reference, const CurvePoints& test,
                             double threshold);

}  // namespace tarvel::appcore::report
