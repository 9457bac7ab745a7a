// A board under test against its reference, pin by pin: matching, verdicts and the pins that
// cannot be compared.

#include <gtest/gtest.h>

#include <cmath>

#include "appcore/report/board_comparison.h"
#include "tests/appcore/report/report_fixtures.h"

namespace {

using tarvel::appcore::report::compare_boards;
using tarvel::appcore::report::Verdict;
using tarvel::core::Board;
using tarvel::core::Measurement;
namespace fx = tarvel::test;

// One pin per resistance, in the order given. The fixture seeds its noise the same way for each
// curve, so a reference and a test pin of equal ohms have identical curves and only a changed
// resistance can make a pin fail.
Board resistors(const std::vector<double>& ohms, bool as_reference) {
    std::vector<std::vector<Measurement>> pins;
    for (const double r : ohms) {
        pins.push_back({as_reference ? fx::reference_measurement(fx::resistor_curve(r))
                                     : fx::test_measurement(fx::resistor_curve(r))});
    }
    return fx::board_of(pins);
}

// The middle resistor goes from 2000 to 8000 ohms while its neighbours stay. A pairing that
// slipped by one pin would therefore show up both in the places and in the verdicts.
TEST(BoardComparison, PairsPinsInPlanOrderAndFindsTheChangedOne) {
    const Board reference = resistors({1000, 2000, 3000}, true);
    const Board test = resistors({1000, 8000, 3000}, false);
    const auto comparison = compare_boards(reference, test, 0.15);
    ASSERT_EQ(comparison.pins.size(), 3u);
    EXPECT_TRUE(comparison.shape_notes.isEmpty());
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(comparison.pins[k].pair.reference_place->pin, k);
        EXPECT_EQ(comparison.pins[k].pair.test_place->pin, k);
        // The report points into the test plan and holds no copy of the measurement, so the plan
        // must outlive any use of this pointer.
        EXPECT_EQ(comparison.pins[k].test, &test.elements[0].pins[k].measurements[0]);
    }
    EXPECT_EQ(comparison.pins[1].verdict, Verdict::FAILED);
    EXPECT_EQ(comparison.pins[1].difference,
              tarvel::appcore::report::DifferenceKind::RESISTANCE_HIGHER);
    EXPECT_EQ(comparison.pins[0].verdict, Verdict::PASSED);
    EXPECT_EQ(comparison.passed, 2);
    EXPECT_EQ(comparison.failed, 1);
    EXPECT_EQ(comparison.not_comparable, 0);
}

// A pin without a partner must still be listed, with its reason, and must not be paired with some
// other pin. One plan lacks the third pin; the other has a whole second element that the reference
// does not know.
TEST(BoardComparison, SaysHowThePlansShapesDifferInsteadOfGuessing) {
    Board fewer_pins = resistors({1000, 2000}, false);
    Board extra_element = resistors({1000, 2000, 3000}, false);
    // push_back may take an element of the same vector: the standard containers copy it correctly
    // even when the storage has to grow.
    extra_element.elements.push_back(extra_element.elements[0]);
    extra_element.elements[1].name = "U2";
    // The field pins is the length of the report, matched and unmatched together: the extra
    // element gives 3 pairs and 3 pins of its own, so 6 pins of which 3 are not comparable.
    struct Case {
        const char* name;
        Board test;
        std::size_t pins;
        int not_comparable;
        QString reason;
        QString note;
    };
    const Case cases[] = {
        {"missing pin", fewer_pins, 3, 1, "pin missing from the test plan",
         "element 1 has 3 pins in the reference plan, 2 pins in the test plan"},
        {"extra element", extra_element, 6, 3, "pin only in the test plan",
         "the reference plan has 1 element, the test plan 2 elements"},
    };
    const Board reference = resistors({1000, 2000, 3000}, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto comparison = compare_boards(reference, c.test, 0.15);
        ASSERT_EQ(comparison.pins.size(), c.pins);
        EXPECT_EQ(comparison.not_comparable, c.not_comparable);
        // Whatever is not unmatched has to pass, so no pin may fail: 3 - 1 = 2 in the first case
        // and 6 - 3 = 3 in the second.
        EXPECT_EQ(comparison.passed, static_cast<int>(c.pins) - c.not_comparable);
        // In both plans the pin without a partner comes last in the report.
        EXPECT_EQ(comparison.pins.back().verdict, Verdict::NOT_COMPARABLE);
        EXPECT_EQ(comparison.pins.back().explanation, c.reason);
        ASSERT_TRUE(comparison.pins.back().modes) << "the modes of the pin that exists";
        // The modes come from whichever plan has the pin: the reference for a missing pin, the
        // test plan for an extra one.
        EXPECT_EQ(tarvel::appcore::report::modes_name(*comparison.pins.back().modes),
                  "100Hz 5V 2.5mA");
        EXPECT_TRUE(comparison.shape_notes.contains(c.note))
            << comparison.shape_notes.join('|').toStdString();
    }
}

// One pin with other modes takes "pin ... was", two take "pins ... were". The notes are compared
// as a whole list, so a further note, or one note per pin, would fail as well.
TEST(BoardComparison, NotesAgreeInNumberWithTheirCount) {
    const Measurement good = fx::reference_measurement(fx::resistor_curve(1000));
    // Only the probe voltage differs from the reference's modes, 12 V in place of 5 V; the curve
    // itself is the same.
    const Measurement other_modes(tarvel::core::MeasurementSettings(10000, 4750, 12, 100),
                                  fx::resistor_curve(1000));
    const Board reference = fx::board_of({{good}, {good}});
    struct Case {
        Board test;
        QString note;
    };
    const Case cases[] = {
        {fx::board_of({{other_modes}, {good}}),
         "1 pin of the test plan was measured with other modes than the reference"},
        {fx::board_of({{other_modes}, {other_modes}}),
         "2 pins of the test plan were measured with other modes than the reference"},
    };
    for (const Case& c : cases) {
        const auto comparison = compare_boards(reference, c.test, 0.15);
        EXPECT_EQ(comparison.shape_notes, QStringList{c.note})
            << comparison.shape_notes.join('|').toStdString();
    }
}

// A pin passes only when its score lies strictly below the threshold.
TEST(BoardComparison, AScoreEqualToTheThresholdFails) {
    const Board reference = resistors({1000}, true);
    const Board test = resistors({4000}, false);
    // The score does not depend on the threshold, so a first run at 1.0 finds it and the runs
    // below use that exact number as their threshold. The value is copied out before the temporary
    // report is destroyed.
    const double score = *compare_boards(reference, test, 1.0).pins[0].score;
    ASSERT_GT(score, 0.0);
    EXPECT_EQ(compare_boards(reference, test, score).pins[0].verdict, Verdict::FAILED);
    // nextafter gives the smallest double above the score, which pins the boundary down to a
    // single step.
    EXPECT_EQ(compare_boards(reference, test, std::nextafter(score, 1.0)).pins[0].verdict,
              Verdict::PASSED);
    EXPECT_EQ(tarvel::appcore::report::default_threshold(), 0.15);
}

TEST(BoardComparison, AFailingPinNeverSaysNoDifferenceFound) {
    // At a threshold of 0 every pin fails, also one whose figures name nothing.
    const auto comparison = compare_boards(resistors({1000}, true), resistors({1000}, false), 0.0);
    // Both plans were temporaries and are gone by now, so only values held in the report itself
    // may be read here, not its pointers into the plans.
    const auto& pin = comparison.pins[0];
    ASSERT_EQ(pin.verdict, Verdict::FAILED);
    // explain_difference calls two identical curves SAME, which would contradict a failed verdict,
    // so the report gives a failing pin this kind and says how far the curves lie apart.
    EXPECT_EQ(pin.difference, tarvel::appcore::report::DifferenceKind::SHAPE_DIFFERS);
    EXPECT_TRUE(pin.explanation.startsWith("shape differs: ")) << pin.explanation.toStdString();
    EXPECT_TRUE(pin.explanation.contains("% of full scale apart, most at "))
        << pin.explanation.toStdString();
}

// A plan may be measured over a copy of the reference plan and then hold old references beside new
// measurements. The comparison prefers a measurement that is no reference and has the reference's
// modes, and falls back on the old reference.
TEST(BoardComparison, TakesTheTestMeasurementElseTheReferenceOfAPlanWrittenOnTheBoard) {
    const Measurement old_reference = fx::reference_measurement(fx::resistor_curve(1000));
    // This one is no reference either and comes first in the list, but its modes differ, so taking
    // the first measurement that is no reference would choose wrongly.
    const Measurement other_modes(tarvel::core::MeasurementSettings(1000, 4750, 5, 10),
                                  fx::resistor_curve(1000));
    const Measurement measured = fx::test_measurement(fx::resistor_curve(1100));
    const Board test = fx::board_of({{old_reference, other_modes, measured}, {old_reference}});
    const Board reference = fx::board_of({{old_reference}, {old_reference}});
    const auto comparison = compare_boards(reference, test, 0.15);
    EXPECT_EQ(comparison.pins[0].test, &test.elements[0].pins[0].measurements[2]);
    // The second pin holds nothing but the old reference, so that is what gets compared.
    EXPECT_EQ(comparison.pins[1].test, &test.elements[0].pins[1].measurements[0]);
}

// Each case spoils one side of a single pin in one way. The pin must end as NOT_COMPARABLE with
// its reason and without a score, since a number or a pass would hide that nothing was judged.
TEST(BoardComparison, APinThatCannotBeComparedNeverPasses) {
    using tarvel::core::IVCurve;
    const Measurement good = fx::reference_measurement(fx::resistor_curve(1000));
    const IVCurve nan_curve({NAN, NAN, NAN}, {NAN, NAN, NAN});
    // The second point has a voltage but no current, so only one of the two counts as finite.
    const IVCurve one_point({1e-4, NAN}, {0.5, 0.6});
    const IVCurve two_points({1e-4, -1e-4}, {0.5, -0.5});
    IVCurve ragged = fx::resistor_curve(1000);
    // Leaves 5 currents against the full number of voltages, so the points can no longer be
    // paired.
    ragged.currents.resize(5);
    // One ohm away from the 4750 of a real mode is enough for the settings to match none.
    const tarvel::core::MeasurementSettings no_mode(10000, 4751, 5, 100);
    const tarvel::core::MeasurementSettings other_modes(10000, 4750, 12, 100);
    struct Case {
        const char* name;
        std::vector<Measurement> reference;
        std::vector<Measurement> test;
        QString reason;
    };
    // The two sides are not treated alike: a reference measurement can serve as the test curve,
    // but a test measurement in the reference plan never serves as the reference. The range limit
    // for the huge curve is 10 × 5 V = 50 V.
    const Case cases[] = {
        {"no test measurement", {good}, {}, "the test pin has no measurement"},
        {"no reference measurement",
         {fx::test_measurement(fx::resistor_curve(1000))},
         {good},
         "the reference pin has no reference measurement"},
        {"three references", {good, good, good}, {good}, "Too many reference curves"},
        {"test curve without finite points",
         {good},
         {fx::test_measurement(nan_curve)},
         "the test curve has 0 finite points"},
        {"test curve of one finite point",
         {good},
         {fx::test_measurement(one_point)},
         "the test curve has 1 finite point, fewer than 5"},
        {"test curve of two points",
         {good},
         {fx::test_measurement(two_points)},
         "the test curve has 2 finite points, fewer than 5"},
        {"test curve beyond the probe's range",
         {good},
         {fx::test_measurement(fx::huge_voltage_curve())},
         "the test curve reaches 1e+308 V, beyond 10 × the probe's 5 V"},
        {"reference curve without finite points",
         {fx::reference_measurement(nan_curve)},
         {good},
         "the reference curve has 0 finite points"},
        {"ragged test curve",
         {good},
         {fx::test_measurement(ragged)},
         "the test curve: Currents and voltages array lengths should be equal"},
        {"other modes",
         {good},
         {Measurement(other_modes, fx::resistor_curve(1000))},
         "measured with other modes in the test plan (100Hz 12V 2.5mA)"},
        {"settings of no mode",
         {Measurement(no_mode, fx::resistor_curve(1000), std::nullopt, std::nullopt, true)},
         {good},
         "the reference measurement's settings are no measurement mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Board reference = fx::board_of({c.reference});
        const Board test = fx::board_of({c.test});
        // With the threshold as high as 1.0, a curve that was scored after all would most easily
        // show up as a pass.
        const auto comparison = compare_boards(reference, test, 1.0);
        ASSERT_EQ(comparison.pins.size(), 1u);
        const auto& pin = comparison.pins[0];
        EXPECT_EQ(pin.verdict, Verdict::NOT_COMPARABLE);
        EXPECT_FALSE(pin.score.has_value());
        EXPECT_TRUE(pin.explanation.contains(c.reason)) << pin.explanation.toStdString();
        EXPECT_EQ(comparison.not_comparable, 1);
        EXPECT_EQ(comparison.passed, 0);
    }
}

}  // namespace
