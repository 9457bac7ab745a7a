// The spread of good boards, learnt from boards measured through the stand-ins' model, against
// the faults that the score's noise floor hides; and the learning's refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "appcore/modes.h"
#include "appcore/report/board_comparison.h"
#include "appcore/report/learnt_samples.h"
#include "appcore/report/learnt_spread.h"
#include "core/errors.h"
#include "tests/appcore/report/good_boards.h"

namespace tarvel::appcore::report {
namespace {

using test::Fault;
using test::GoodBoards;

// A resistor at 1.3 ×, a capacitor at 0.85 × and a knee moved by +0.15 V: each scores 0 % in
// the default modes.
const std::vector<Fault> FAULTS = {{0, 1.3}, {2, 0.85}, {4, 0.15}};
// Names go with FAULTS by index. A further fault needs a name here and a larger size for both
// arrays of Figures, which are indexed by the same number.
const char* const FAULT_NAMES[] = {"R1 at 1.3 ×", "C1 at 0.85 ×", "D1 knee +0.15 V"};
// With 8 pins to a board, each learning judges 160 good pins.
constexpr int FURTHER_GOOD_BOARDS = 20;

// Running totals over any number of learnings. The good counts are in pins, not boards; the caught
// arrays hold one count per entry of FAULTS, raised by at most one in each learning.
struct Figures {
    int learnings = 0;
    int good_pins = 0;
    int good_failed_by_score = 0;
    int good_failed_by_spread = 0;
    int caught_by_score[3] = {};
    int caught_by_spread[3] = {};
    int highest_fault_percent = 0;
};

// Gives the boards the file names good1.uzf, good2.uzf and so on, which appear in error texts and
// sample comments. Each entry points into the vector passed in, so that vector must stay alive and
// unchanged while the result is in use.
std::vector<GoodBoard> named(const std::vector<core::Board>& boards) {
    std::vector<GoodBoard> good;
    for (std::size_t k = 0; k < boards.size(); ++k) {
        good.push_back({QStringLiteral("good%1.uzf").arg(k + 1), &boards[k]});
    }
    return good;
}

// One learning from `learnt_boards` good boards, then twenty further good boards and one board
// per fault, each judged by the score alone and by the learnt spread.
void add_learning(std::uint64_t seed, std::size_t learnt_boards, Figures& figures,
                  const core::MeasurementSettings& settings = settings_from_modes(
                      Frequency::FREQUENCY_100HZ, Voltage::VOLTAGE_5V, Current::CURRENT_2_5MA)) {
    // One generator supplies the reference, the boards learnt from and the boards judged, in that
    // order. No board is thus both learnt and judged, and the spread is tested on boards it has
    // not seen.
    GoodBoards boards(seed, settings);
    const core::Board reference = boards.next(true);
    std::vector<core::Board> good;
    for (std::size_t k = 0; k < learnt_boards; ++k) {
        good.push_back(boards.next(false));
    }
    // Learning returns a new plan and leaves the reference without samples, so the same test board
    // can be judged by the score against one and by the spread against the other.
    const core::Board learnt = learn_from_good_boards(reference, named(good));
    ++figures.learnings;
    for (int k = 0; k < FURTHER_GOOD_BOARDS; ++k) {
        const core::Board test = boards.next(false);
        // Counting elements counts pins here, because GoodBoards gives each element exactly one
        // pin.
        figures.good_pins += static_cast<int>(test.elements.size());
        figures.good_failed_by_score += compare_boards(reference, test, 0.15).failed;
        figures.good_failed_by_spread += compare_boards(learnt, test, 0.15).failed;
    }
    for (std::size_t f = 0; f < FAULTS.size(); ++f) {
        // Each faulty board is a fresh draw with a single fault, so tolerance and noise add to the
        // fault as they would on a real board.
        const core::Board test = boards.next(false, {FAULTS[f]});
        // The pin's report is copied, as the comparison it comes from is gone at the end of the
        // statement. The fault's pin number serves as the index because the report lists the pins
        // in plan order.
        const PinReport by_score = compare_boards(reference, test, 0.15).pins[FAULTS[f].pin];
        const PinReport by_spread = compare_boards(learnt, test, 0.15).pins[FAULTS[f].pin];
        // The comparison yields 0 or 1, so the count grows only when the pin failed.
        figures.caught_by_score[f] += by_score.verdict == Verdict::FAILED;
        figures.caught_by_spread[f] += by_spread.verdict == Verdict::FAILED;
        // A pin without a percentage counts as 100, so it spoils the expected maximum of 0 and
        // does not slip through unnoticed.
        figures.highest_fault_percent =
            std::max(figures.highest_fault_percent, percentage(by_score).value_or(100));
    }
}

// The figures as table rows for the record of the test run.
void print(const char* title, const Figures& figures) {
    std::cout << title << ": " << figures.learnings << " learnings, " << figures.good_pins
              << " good pins; good pins failing: score " << figures.good_failed_by_score
              << ", learnt spread " << figures.good_failed_by_spread
              << "; highest score of a faulty pin " << figures.highest_fault_percent << " %\n";
    for (std::size_t f = 0; f < FAULTS.size(); ++f) {
        std::cout << "  " << FAULT_NAMES[f] << " caught: score " << figures.caught_by_score[f]
                  << ", learnt spread " << figures.caught_by_spread[f] << "\n";
    }
}

// One learning with a fixed seed, so the counts are exact. The faults score 0 %, which means that
// no score threshold above zero could catch them; the spread learnt from five boards catches all
// three and fails none of the 160 good pins.
TEST(LearntSpread, CatchesWhatTheScoreMissesAndFailsNoFurtherGoodBoard) {
    Figures figures;
    add_learning(1, 5, figures);
    print("five good boards learnt", figures);
    EXPECT_EQ(figures.good_pins, 8 * FURTHER_GOOD_BOARDS);
    EXPECT_EQ(figures.good_failed_by_score, 0);
    EXPECT_EQ(figures.good_failed_by_spread, 0);
    EXPECT_EQ(figures.highest_fault_percent, 0);
    for (std::size_t f = 0; f < FAULTS.size(); ++f) {
        EXPECT_EQ(figures.caught_by_score[f], 0) << FAULT_NAMES[f];
        EXPECT_EQ(figures.caught_by_spread[f], 1) << FAULT_NAMES[f];
    }
}

// The rates are checked over many seeds, since a single learning may be lucky. Figures of one kind
// are summed up in one object, and the limits apply to the sums.
TEST(LearntSpread, OverManyLearningsFailsFewGoodPinsAndNarrowsWithMoreBoards) {
    // Five boards leave the spread's ends uncertain: a few good pins in a thousand fail, and a
    // capacitor 15 % low, close to the tolerance's 5 %, is caught nine times in ten or more. Ten
    // boards do better on both.
    Figures five;
    Figures ten;
    Figures other_modes;
    // The three loops use separate ranges of seeds, so no board turns up in two of the groups: 100
    // learnings from five boards, 50 from ten, and 50 from five in other modes.
    for (std::uint64_t seed = 2; seed < 102; ++seed) {
        add_learning(seed, 5, five);
    }
    for (std::uint64_t seed = 102; seed < 152; ++seed) {
        add_learning(seed, 10, ten);
    }
    for (std::uint64_t seed = 152; seed < 202; ++seed) {
        add_learning(seed, 5, other_modes,
                     settings_from_modes(Frequency::FREQUENCY_1KHZ, Voltage::VOLTAGE_12V,
                                         Current::CURRENT_25MA));
    }
    print("five good boards learnt", five);
    print("ten good boards learnt", ten);
    print("five good boards learnt at 1kHz 12V 25mA", other_modes);
    for (const Figures* figures : {&five, &other_modes}) {
        EXPECT_EQ(figures->good_failed_by_score, 0);
        // 100 learnings judge 16000 good pins, so fewer than 80 may fail; the 50 learnings in
        // other modes judge 8000, so fewer than 40.
        EXPECT_LT(figures->good_failed_by_spread, figures->good_pins * 0.005);
        for (std::size_t f = 0; f < FAULTS.size(); ++f) {
            EXPECT_EQ(figures->caught_by_score[f], 0) << FAULT_NAMES[f];
            // At least 90 of 100 boards with each fault must be caught, or 45 of 50.
            EXPECT_GE(figures->caught_by_spread[f], figures->learnings * 0.9) << FAULT_NAMES[f];
        }
    }
    // Compares the two failure rates without dividing: ten / 8000 < five / 16000 becomes ten ×
    // 16000 < five × 8000. The comparison is strict, so it also needs at least one good pin to
    // fail after learning from five boards; 0 against 0 would not do.
    EXPECT_LT(ten.good_failed_by_spread * five.good_pins,
              five.good_failed_by_spread * ten.good_pins);
    for (std::size_t f = 0; f < FAULTS.size(); ++f) {
        EXPECT_EQ(ten.caught_by_spread[f], ten.learnings) << FAULT_NAMES[f];
    }
}

// A failure by the spread must name the measure, its value and the range of the good boards, and
// the comparison must record that the spread was the rule applied.
TEST(LearntSpread, AFailingPinSaysWhichMeasureLeftTheSpread) {
    GoodBoards boards(1);
    const core::Board reference = boards.next(true);
    // The elements of a braced list are evaluated from left to right, so the order in which the
    // boards are drawn is fixed and the seed gives the same samples each time.
    const std::vector<core::Board> good = {boards.next(false), boards.next(false),
                                           boards.next(false)};
    const core::Board learnt = learn_from_good_boards(reference, named(good));
    // The texts stop where tolerance may change the digits. Reference and test knee each vary by
    // 0.02 V, so a shift of 0.15 V reads between 0.11 and 0.19 and starts with "+0.1"; R1 lies
    // between about 1.25 and 1.35 times the reference.
    const struct {
        Fault fault;
        const char* measure;
    } cases[] = {{{0, 1.3}, "resistance 1."},
                 {{2, 0.85}, "capacitance 0."},
                 {{4, 0.15}, "knee +0.1"},
                 {{3, 1.3}, "capacitance 1."}};
    for (const auto& c : cases) {
        // The test board is a temporary, so below only values held in the report are read, none
        // through its pointers to measurements.
        const BoardComparison comparison =
            compare_boards(learnt, boards.next(false, {c.fault}), 0.15);
        const PinReport& pin = comparison.pins[c.fault.pin];
        EXPECT_EQ(pin.verdict, Verdict::FAILED) << c.measure;
        EXPECT_EQ(pin.rule, Rule::LEARNT_SPREAD) << c.measure;
        EXPECT_TRUE(pin.rule_reason.startsWith(
            QStringLiteral("outside the spread of 3 good boards: ") + c.measure))
            << pin.rule_reason.toStdString();
        EXPECT_TRUE(pin.rule_reason.contains(", good boards ")) << pin.rule_reason.toStdString();
        EXPECT_NE(pin.explanation, QStringLiteral("no difference found"));
        // Only the pin with the fault may fail; the other parts are good draws and must stay
        // within their spread.
        EXPECT_EQ(comparison.failed, 1) << c.measure;
        // Six of the eight pins: NC is open and GND shorted, so neither has a measure to learn and
        // both stay with the score.
        EXPECT_TRUE(comparison.notes.contains(
            "6 pins judged against the spread of the good boards learnt on them"))
            << comparison.notes.join('|').toStdString();
    }
}

TEST(LearntSpread, APassWithinTheSpreadIsNoPassWithADifference) {
    // Good boards whose R1 lies 10 % to either side of the reference's: a test board's 1.12 ×
    // is how good boards differ here, though the figures name it.
    GoodBoards boards(6);
    // The reference has R1 near its nominal value. The factors below widen the good boards on
    // purpose, to about 0.9 and 1.15 times the drawn value, so that 1.12 lies inside the spread
    // although it is far outside the part's 2 %.
    const core::Board reference = boards.next(true);
    const std::vector<core::Board> good = {boards.next(false, {{0, 1.15}}),
                                           boards.next(false, {{0, 0.9}})};
    const core::Board learnt = learn_from_good_boards(reference, named(good));
    const core::Board test = boards.next(false, {{0, 1.12}});
    const BoardComparison by_score = compare_boards(reference, test, 0.15);
    const BoardComparison by_spread = compare_boards(learnt, test, 0.15);
    EXPECT_EQ(by_score.pins[0].difference, DifferenceKind::RESISTANCE_HIGHER);
    // Judged by the score, the pin passes while the figures still name a higher resistance, which
    // is the case this flag is for. Judged by the spread, the same deviation is normal and the
    // flag must stay off.
    EXPECT_TRUE(passed_with_difference(by_score.pins[0]));
    EXPECT_EQ(by_spread.pins[0].verdict, Verdict::PASSED);
    EXPECT_FALSE(passed_with_difference(by_spread.pins[0]));
}

// Two junctions back to back behind the probe of 100Hz 5V 2.5mA: each branch holds its own
// knee while current flows.
CurvePoints back_to_back(double forward_knee, double reverse_knee) {
    // At the peak of 5 V a knee of 0.6 V leaves 4.4 V over 4750 ohms, so 0.93 mA. The reverse knee
    // is given as a positive number and mirrored: at -5 V the point is -0.6 V and -0.93 mA. A knee
    // above 5 V is never reached, so that branch carries no current.
    constexpr double AMPLITUDE = 5;
    constexpr double INTERNAL = 4750;
    CurvePoints points;
    for (int k = 0; k < 100; ++k) {
        const double source = AMPLITUDE * std::sin(2 * M_PI * k / 100);
        if (source > forward_knee) {
            points.emplace_back(forward_knee, (source - forward_knee) / INTERNAL);
        } else if (source < -reverse_knee) {
            points.emplace_back(-reverse_knee, (source + reverse_knee) / INTERNAL);
        } else {
            points.emplace_back(source, 0.0);
        }
    }
    return points;
}

// Uses curves without noise, so the limits of the bands follow directly from the knees given. Both
// branches must get a band of their own; one band for the whole junction would let a shift in one
// direction hide behind the other.
TEST(LearntSpread, EachBranchOfAJunctionHasItsOwnKnee) {
    const core::MeasurementSettings settings = settings_from_modes(
        Frequency::FREQUENCY_100HZ, Voltage::VOLTAGE_5V, Current::CURRENT_2_5MA);
    const CurvePoints reference = back_to_back(0.6, 0.6);
    // Receives the reason when no spread can be made; it is printed if the check below fails.
    QString why_not;
    const std::optional<LearntSpread> spread = learn_spread(
        reference, {back_to_back(0.61, 0.59), back_to_back(0.59, 0.62), back_to_back(0.6, 0.61)},
        settings, why_not);
    // Must stop the test on failure, as the lines below dereference the optional and index its
    // bands.
    ASSERT_TRUE(spread) << why_not.toStdString();
    ASSERT_EQ(spread->bands.size(), 2u);
    EXPECT_EQ(spread->bands[0].measure, SpreadMeasure::FORWARD_KNEE);
    EXPECT_EQ(spread->bands[1].measure, SpreadMeasure::REVERSE_KNEE);

    EXPECT_TRUE(judge_by_spread(*spread, reference, back_to_back(0.605, 0.6)).within);
    // Knees are compared as signed voltages: -0.75 - (-0.6) = -0.150 V. The good boards' reverse
    // knees of 0.59, 0.62 and 0.61 V give +0.010, -0.020 and -0.010, so the band's lower end reads
    // -0.020.
    const SpreadJudgement moved = judge_by_spread(*spread, reference, back_to_back(0.6, 0.75));
    EXPECT_FALSE(moved.within);
    EXPECT_TRUE(moved.text.startsWith("reverse knee -0.150 V from reference, good boards -0.020–"))
        << moved.text.toStdString();
    // A forward branch that no longer conducts has no knee at the reference's level.
    const SpreadJudgement open = judge_by_spread(*spread, reference, back_to_back(6, 0.6));
    EXPECT_FALSE(open.within);
    EXPECT_TRUE(open.text.startsWith("knee none on the test curve, good boards "))
        << open.text.toStdString();
}

// Pins whose samples make no spread keep the score's rule and say why.
TEST(LearntSpread, SamplesThatMakeNoSpreadLeaveTheScoreToJudge) {
    GoodBoards boards(3);
    const core::Board reference = boards.next(true);
    const core::Board sample_board = boards.next(false);
    // Refers into sample_board, which therefore has to live as long as the copies are being made
    // from it; the changed samples below are copies of their own.
    const core::Measurement& sample = sample_board.elements[0].pins[0].measurements[0];
    core::Measurement other_modes = sample;
    other_modes.settings =
        settings_from_modes(Frequency::FREQUENCY_1KHZ, Voltage::VOLTAGE_5V, Current::CURRENT_2_5MA);
    core::Measurement not_finite = sample;
    // A single bad value rules out the whole sample. This is stricter than finite_points, which
    // drops the point and keeps the rest.
    not_finite.ivc.currents[7] = NAN;
    core::Measurement faulty = sample;
    // Three times the current at the same voltages looks like a third of the resistance, enough
    // for the score to fail the sample, so it cannot count as a good board.
    for (double& current : faulty.ivc.currents) {
        current *= 3;
    }
    const struct {
        std::vector<core::Measurement> samples;
        const char* reason;
    } cases[] = {
        {{sample}, "learnt samples not used: 1 good learnt sample gives no spread"},
        {{sample, other_modes},
         "sample 2: measured with other modes (1kHz 5V 2.5mA) than the reference (100Hz 5V 2.5mA)"},
        {{not_finite, sample}, "sample 1: its curve holds points that are not finite"},
        {{sample, faulty}, "sample 2: its curve fails against the reference (score "},
    };
    // Each case starts from a fresh copy of the reference, so no samples are left over from the
    // one before. The board judged is the one the good sample came from, so the score passes it at
    // 0 % whatever the samples hold.
    for (const auto& c : cases) {
        core::Board plan = reference;
        plan.elements[0].pins[0].learnt_samples = c.samples;
        const PinReport pin = compare_boards(plan, sample_board, 0.15).pins[0];
        EXPECT_EQ(pin.rule, Rule::SCORE) << c.reason;
        EXPECT_EQ(pin.verdict, Verdict::PASSED) << c.reason;
        EXPECT_TRUE(pin.rule_reason.startsWith("score 0 % below 15 %; learnt samples not used: "))
            << pin.rule_reason.toStdString();
        // Samples are numbered from 1 in the order they are stored, which is why the bad one
        // stands first in one case and second in others.
        EXPECT_TRUE(pin.rule_reason.contains(c.reason)) << pin.rule_reason.toStdString();
    }

    // An open under the probe has no measure to learn: its curve is noise.
    core::Board open = reference;
    core::Measurement& open_reference = open.elements[0].pins[0].measurements[0];
    for (double& current : open_reference.ivc.currents) {
        // No current at any voltage makes the pin an ideal open.
        current = 0;
    }
    // Two samples are given so that their number is not the reason for refusal; what is left is
    // the curve itself.
    open.elements[0].pins[0].learnt_samples = {open_reference, open_reference};
    // The plan is compared with itself. It holds only reference measurements, and these serve as
    // the test curves where nothing else was measured.
    const PinReport pin = compare_boards(open, open, 0.15).pins[0];
    EXPECT_EQ(pin.rule, Rule::SCORE);
    EXPECT_TRUE(pin.rule_reason.contains("the reference curve is an open or a short"))
        << pin.rule_reason.toStdString();
}

// Learning must refuse as a whole, with a ValueError that names the board, element and pin, since
// a bad sample would widen the spread or leave it undefined.
TEST(LearntSamples, LearningRefusesWhatGivesNoGoodSpread) {
    GoodBoards boards(4);
    const core::Board reference = boards.next(true);
    const core::Board good = boards.next(false);
    // Draws a fresh good board and spoils it in one respect, so each case fails for that reason
    // alone. The generator is captured by reference and moves on with each call.
    const auto changed = [&](const std::function<void(core::Board&)>& change) {
        core::Board board = boards.next(false);
        change(board);
        return board;
    };
    core::Board without_reference = reference;
    // Clears the mark of C1's measurement, so the pin still has a curve but no reference. Indices
    // start at 0 and the messages count from 1: elements[2] is reported as element 3.
    without_reference.elements[2].pins[0].measurements[0].is_reference.reset();
    const struct {
        const char* what;
        core::Board second;
        core::Board reference;
        const char* error;
    } cases[] = {
        {"a pin missing", changed([](core::Board& b) { b.elements[3].pins.clear(); }), reference,
         "good board 'good2.uzf' does not pair with the reference plan: element 4 (C2), pin 1 is "
         "missing from it"},
        {"other modes", changed([](core::Board& b) {
             // Changes the settings only and leaves the curve as it is, so the refusal comes from
             // comparing modes.
             b.elements[1].pins[0].measurements[0].settings.max_voltage = 12;
         }),
         reference,
         "good board 'good2.uzf', element 2 (R2), pin 1: measured with other modes "
         "(100Hz 12V 2.5mA) than the reference (100Hz 5V 2.5mA)"},
        {"not finite", changed([](core::Board& b) {
             b.elements[5].pins[0].measurements[0].ivc.voltages[0] = INFINITY;
         }),
         reference, "element 6 (D2), pin 1: its curve holds points that are not finite"},
        {"a faulty board", boards.next(false, {{0, 20.0}}), reference,
         "good board 'good2.uzf', element 1 (R1), pin 1: its curve fails against the "
         "reference (score "},
        {"no reference", good, without_reference,
         "element 3 (C1), pin 1 of the reference plan has no reference measurement"},
    };
    for (const auto& c : cases) {
        // The good board always comes first, so the spoilt one is the one named good2.uzf. The
        // vector is kept in a variable because named stores pointers to its boards.
        const std::vector<core::Board> good_boards = {good, c.second};
        try {
            learn_from_good_boards(c.reference, named(good_boards));
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << c.what << " was learnt";
        } catch (const ValueError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(c.error)))
                << c.what << ": " << error.what();
        }
    }
    try {
        // The temporary vector lives until the end of this statement, long enough for the pointers
        // that named takes into it.
        learn_from_good_boards(reference, named({good}));
        ADD_FAILURE() << "one board was learnt";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "1 good board gives no spread to learn: at least 2 are needed");
    }
}

// Learning changes nothing but the samples: measurements stay as they were, and each pin gets one
// sample per good board, in the order of the boards.
TEST(LearntSamples, LearningReplacesEachPinsSamplesWithTheGoodBoardsCurves) {
    GoodBoards boards(5);
    core::Board reference = boards.next(true);
    // R1 starts with a sample that is really R2's curve. If learning added to the old samples, the
    // count of 2 below would be 3.
    reference.elements[0].pins[0].learnt_samples = {reference.elements[1].pins[0].measurements[0]};
    const std::vector<core::Board> good = {boards.next(false), boards.next(false)};
    const core::Board learnt = learn_from_good_boards(reference, named(good));
    ASSERT_EQ(learnt.elements.size(), reference.elements.size());
    for (std::size_t e = 0; e < learnt.elements.size(); ++e) {
        const core::Pin& pin = learnt.elements[e].pins[0];
        EXPECT_EQ(pin.measurements, reference.elements[e].pins[0].measurements);
        ASSERT_EQ(pin.learnt_samples.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            const core::Measurement& sample = pin.learnt_samples[k];
            EXPECT_EQ(sample.ivc, good[k].elements[e].pins[0].measurements[0].ivc);
            EXPECT_EQ(sample.settings, pin.measurements[0].settings);
            // True only if the mark is not set at all: the check asks whether the optional holds a
            // value, so a stored false would fail too.
            EXPECT_FALSE(sample.is_reference);
            // The comment records which good board a sample came from, using the name that named
            // gave it.
            EXPECT_EQ(sample.comment,
                      QStringLiteral("good board good%1.uzf").arg(k + 1).toStdString());
        }
    }
}

}  // namespace
}  // namespace tarvel::appcore::report
