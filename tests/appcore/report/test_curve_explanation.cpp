// What a difference looks like, told from the two curves alone.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>

#include "appcore/report/curve_explanation.h"
#include "tests/appcore/report/report_fixtures.h"

namespace {

using tarvel::appcore::report::DifferenceKind;
using tarvel::appcore::report::explain_difference;
using tarvel::appcore::report::finite_points;
namespace fx = tarvel::test;

// Figures are read by people: never infinite, undefined or a long row of digits.
const QRegularExpression UNREADABLE_FIGURE("inf|nan|[0-9]{7}");

// Each case puts two curves through finite_points and explain_difference and checks kind, figure
// and wording together. The capacitor pairs lie on both sides of the probe's 4750 ohms: at 100 Hz,
// 1 µF has a reactance of about 1590 ohms and 100 nF about 15900, so the size of the loop alone
// cannot tell whether the capacitance rose or fell.
TEST(CurveExplanation, NamesEachKindOfDifferenceWithItsFigure) {
    struct Case {
        const char* name;
        tarvel::core::IVCurve reference;
        tarvel::core::IVCurve test;
        DifferenceKind kind;
        // What the figure means depends on the kind: a ratio of test to reference for resistance
        // and capacitance, volts from reference to test for a knee, and a peak value of the test
        // curve for an open or a short and their removal.
        double figure;
        double tolerance;
        const char* text;
    };
    // The peaks follow from the voltage divider with the probe's 4750 ohms at 5 V. With 4700 ohms
    // the peak voltage is 5 × 4700 / 9450 = 2.49 V and the peak current 5 / 9450 = 0.53 mA. A knee
    // that goes from 0.8 to 0.6 V gives -0.2.
    const Case cases[] = {
        {"open", fx::resistor_curve(1000), fx::resistor_curve(1e9), DifferenceKind::OPEN, 0, 0.02,
         "open: peak current"},
        {"short", fx::resistor_curve(1000), fx::resistor_curve(0.5), DifferenceKind::SHORT, 0, 0.06,
         "short: peak voltage"},
        {"short removed", fx::resistor_curve(0.5), fx::resistor_curve(4700),
         DifferenceKind::SHORT_REMOVED, 2.49, 0.1, "short removed: peak voltage 2."},
        {"open removed", fx::resistor_curve(1e9), fx::resistor_curve(4700),
         DifferenceKind::OPEN_REMOVED, 0.53, 0.02, "open removed: peak current 0.5"},
        {"half resistance", fx::resistor_curve(1000), fx::resistor_curve(500),
         DifferenceKind::RESISTANCE_LOWER, 0.5, 0.03, "resistance 0.5"},
        {"double resistance", fx::resistor_curve(1000), fx::resistor_curve(2000),
         DifferenceKind::RESISTANCE_HIGHER, 2.0, 0.1, "resistance 2."},
        // The simulated measurer runs round the loop the other way from the stand-ins; at
        // 1 µF the reactance lies below the probe's resistance and the loop shrinks as the
        // capacitance grows, at 100 nF it lies above and the loop grows with it.
        {"capacitance doubled", fx::capacitor_curve(100e-9), fx::capacitor_curve(200e-9),
         DifferenceKind::CAPACITANCE_HIGHER, 2.0, 0.05, "capacitance 2."},
        {"capacitance up, below the probe's resistance", fx::capacitor_curve(1e-6),
         fx::capacitor_curve(2.2e-6), DifferenceKind::CAPACITANCE_HIGHER, 2.2, 0.05,
         "capacitance 2.2"},
        {"capacitance down, below the probe's resistance", fx::capacitor_curve(1e-6),
         fx::capacitor_curve(0.47e-6), DifferenceKind::CAPACITANCE_LOWER, 0.47, 0.02,
         "capacitance 0.4"},
        {"knee moved up", fx::diode_curve(0.6), fx::diode_curve(0.8), DifferenceKind::KNEE_SHIFT,
         0.2, 0.02, "knee shifted +0.2"},
        {"knee moved down", fx::diode_curve(0.8), fx::diode_curve(0.6), DifferenceKind::KNEE_SHIFT,
         -0.2, 0.02, "knee shifted -0.2"},
        {"stand-in knee moved up", fx::standin_diode_curve(0.7), fx::standin_diode_curve(0.9),
         DifferenceKind::KNEE_SHIFT, 0.2, 0.02, "knee shifted +0.2"},
        {"stand-in knee moved down", fx::standin_diode_curve(0.7), fx::standin_diode_curve(0.5),
         DifferenceKind::KNEE_SHIFT, -0.2, 0.02, "knee shifted -0.2"},
        {"same diode", fx::diode_curve(0.6), fx::diode_curve(0.6), DifferenceKind::SAME, 1, 0,
         "no difference"},
        {"same resistor", fx::resistor_curve(1000), fx::resistor_curve(1000), DifferenceKind::SAME,
         1, 0, "no difference"},
        {"diode for a resistor", fx::resistor_curve(1000), fx::diode_curve(0.6),
         DifferenceKind::SHAPE_DIFFERS, 0, 100, "shape differs: peak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto explanation = explain_difference(finite_points(c.reference),
                                                    finite_points(c.test), fx::report_settings());
        EXPECT_EQ(explanation.kind, c.kind) << explanation.text.toStdString();
        // A tolerance of 0 asks for exactly 1 from equal curves. The 100 for a differing shape
        // leaves the figure nearly free, yet an undefined figure would still fail.
        EXPECT_NEAR(explanation.figure, c.figure, c.tolerance);
        // The expected texts stop before the digits that noise may change, such as "resistance 2."
        // for a ratio near 2.
        EXPECT_TRUE(explanation.text.startsWith(c.text)) << explanation.text.toStdString();
        // The pattern matches anywhere in the text, so new wording must not contain "inf" or "nan"
        // inside a word either.
        EXPECT_FALSE(explanation.text.contains(UNREADABLE_FIGURE))
            << explanation.text.toStdString();
    }
}

// Such curves could otherwise lead to ratios that overflow or divide by zero. The explanation has
// to name the obstacle, and the whole text is compared, so a change of wording must be made here
// too.
TEST(CurveExplanation, ACurveNoProbeMeasuresDiffersInShapeWithAReasonNotAHugeFigure) {
    const tarvel::core::IVCurve two_points({1e-4, -1e-4}, {1, -1});
    // Keeps the resistor's number of points and sets them all to zero, so that neither too few
    // points nor the range is the reason given.
    tarvel::core::IVCurve flat_zero = fx::resistor_curve(1000);
    std::fill(flat_zero.voltages.begin(), flat_zero.voltages.end(), 0.0);
    std::fill(flat_zero.currents.begin(), flat_zero.currents.end(), 0.0);
    struct Case {
        const char* name;
        tarvel::core::IVCurve reference;
        tarvel::core::IVCurve test;
        tarvel::core::MeasurementSettings settings;
        const char* text;
    };
    // The huge voltages pass finite_points because 1e308 is finite; only the limit of 10 × 5 V =
    // 50 V stops them. In the last case both curves are equal, yet without a full scale they are
    // not called SAME.
    const Case cases[] = {
        {"voltages of 1e308", fx::resistor_curve(1000), fx::huge_voltage_curve(),
         fx::report_settings(),
         "shape differs: the test curve reaches 1e+308 V, beyond 10 × the probe's 5 V"},
        {"two points", fx::capacitor_curve(100e-9), two_points, fx::report_settings(),
         "shape differs: the test curve has 2 finite points, fewer than 5"},
        {"no full scale", flat_zero, flat_zero, tarvel::core::MeasurementSettings(0, 0, 0, 0),
         "shape differs: no full scale to judge the curves on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto explanation =
            explain_difference(finite_points(c.reference), finite_points(c.test), c.settings);
        EXPECT_EQ(explanation.kind, DifferenceKind::SHAPE_DIFFERS);
        EXPECT_EQ(explanation.text, c.text);
    }
}

// A point goes as a whole when either of its two values is not finite, because a voltage without
// its current has no place on the curve.
TEST(CurveExplanation, PointsThatAreNotFiniteAreLeftOut) {
    tarvel::core::IVCurve curve = fx::resistor_curve(1000);
    const std::size_t n = curve.voltages.size();
    // The two bad values sit at different indices, so two points are lost and n - 2 remain; at the
    // same index it would be one.
    curve.voltages[3] = NAN;
    curve.currents[10] = INFINITY;
    EXPECT_EQ(finite_points(curve).size(), n - 2);
    // The noise is the same in both curves, so they differ only by the two missing points. The
    // explanation must cope with point lists of unequal length.
    const auto explanation = explain_difference(finite_points(fx::resistor_curve(1000)),
                                                finite_points(curve), fx::report_settings());
    EXPECT_EQ(explanation.kind, DifferenceKind::SAME) << explanation.text.toStdString();
}

}  // namespace
