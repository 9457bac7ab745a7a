#pragma once

// How far known-good boards differ on one pin, learnt from their curves, and the judgement of a
// test curve against that spread. Good boards differ by part tolerances, probe placement and
// noise; a fault that the score's noise floor hides still moves the curve's own measure (its
// resistance, capacitance or knee) outside what good boards show.
//
// The good boards of a pin are its reference and its learnt samples. Each measure is taken
// relative to the reference: as a log ratio for resistance and capacitance, as a shift in volts
// for a knee. A test curve lies within the spread when each measure lies inside the good boards'
// range widened on each side by SPREAD_MARGIN_GAPS gaps and by the measure's resolution. A
// handful of boards shows only part of the tolerance: n boards drawn from it leave, on average,
// a gap of one (n - 1)th of their range beyond each end of it. The widening covers the gap with
// room to spare, and narrows as more boards are learnt, without accepting a part well outside
// the tolerance (the figures are in the tests of the spread).

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "appcore/report/curve_features.h"
#include "core/elements/measurement_settings.h"

namespace tarvel::appcore::report {

// A single good board beside the reference gives no spread to learn.
constexpr std::size_t MIN_LEARNT_SAMPLES = 2;
// The range of n good boards is widened on each side by this many (n - 1)ths of its width.
constexpr double SPREAD_MARGIN_GAPS = 4.0;

enum class SpreadMeasure { RESISTANCE, CAPACITANCE, FORWARD_KNEE, REVERSE_KNEE };

// One measure's good range, relative to the reference, in its own terms (log ratio or volts).
struct MeasureBand {
    SpreadMeasure measure;
    double level = 0;  // the knee's current level, A
    double low;        // the good boards' range, the reference's 0 included
    double high;
    double accepted_low;  // widened as above
    double accepted_high;
};

struct LearntSpread {
    std::vector<MeasureBand> bands;
    std::size_t samples;  // good boards beside the reference
    FullScale scale;      // the probe's, which the curves' first harmonics are judged on
};

// The spread of the reference curve and the sample curves, all measured with `settings`.
// Absent, with the reason in `why_not`, when the reference's shape has no measure to learn (an
// open or a short) or a sample lacks one of its measures.
std::optional<LearntSpread> learn_spread(const CurvePoints& reference,
                                         const std::vector<CurvePoints>& samples,
                                         const core::MeasurementSettings& settings,
                                         QString& why_not);

struct SpreadJudgement {
    bool within;
    // Each measure outside the spread (every measure when none is), such as "resistance
    // 1.30 × reference, good boards 0.97–1.03 ×, accepted 0.91–1.09 ×".
    QString text;
};

SpreadJudgement judge_by_spread(const LearntSpread& spread, const CurvePoints& reference,
                                const CurvePoints& test);

}  // namespace tarvel::appcore::report
