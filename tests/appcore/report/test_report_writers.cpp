// The CSV and HTML reports: what they hold, and that text from a plan stays text.

#include <gtest/gtest.h>

#include <QImage>

#include "appcore/report/report_csv.h"
#include "appcore/report/report_html.h"
#include "tests/appcore/report/report_fixtures.h"

namespace {

using tarvel::appcore::report::compare_boards;
using tarvel::core::Board;
namespace fx = tarvel::test;

// Each part is there for one way of leaking out of its field: the tag and quotes for HTML, the
// quotes for CSV, and %1 for QString::arg(), which would replace it if the text were put into a
// template before a later argument. The equals sign is not the first character, so this text is no
// formula to a spreadsheet and must come through without an apostrophe.
const char* const HOSTILE = "<script>alert(1)</script> %1 \"q\" =HYPERLINK(\"x\")";

// Pin 1 the same resistor, pin 2 a resistor that went open, pin 3 without a test curve.
struct Plans {
    // Three pins with one curve each, all alike, so whatever differs in the reports comes from the
    // test board below.
    Board reference = fx::board_of({{fx::reference_measurement(fx::resistor_curve(1000))},
                                    {fx::reference_measurement(fx::resistor_curve(1000))},
                                    {fx::reference_measurement(fx::resistor_curve(1000))}});
    // The empty last entry is a pin that exists but holds no measurement. It still pairs with
    // reference pin 3 and then counts as not comparable, which gives the three pins three
    // different verdicts.
    Board test = fx::board_of({{fx::test_measurement(fx::resistor_curve(1000))},
                               {fx::test_measurement(fx::resistor_curve(1e9))},
                               {}});
    Plans() {
        // The name reaches every row of the element, while the comment sits on index 1, which the
        // reports call pin 2. That is the failing pin, the one drawn by default.
        reference.elements[0].name = HOSTILE;
        reference.elements[0].pins[1].comment = HOSTILE;
    }
};

TEST(ReportCsv, HoldsOneQuotedRowPerPinWithFormulasDisarmed) {
    const Plans plans;
    const QString csv =
        tarvel::appcore::report::report_csv(compare_boards(plans.reference, plans.test, 0.15));
    const QStringList lines = csv.split('\n');
    // Splitting at line ends only works because no text in these plans holds a line break.
    // Asserted, since the checks below index into the list.
    ASSERT_EQ(lines.size(), 5);  // header, three pins, the empty rest after the last line end
    EXPECT_EQ(lines[0],
              "element,element_name,pin,comment,modes,score,percentage,verdict,explanation,"
              "test_element,test_pin,paired_by,rule,rule_reason");
    // CSV doubles each quote inside a quoted field. The raw string needs its own delimiter because
    // the text itself holds a closing parenthesis followed by a quote.
    const QString quoted = R"csv("<script>alert(1)</script> %1 ""q"" =HYPERLINK(""x"")")csv";
    EXPECT_TRUE(lines[2].startsWith("1," + quoted + ",2," + quoted + ",100Hz 5V 2.5mA,"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains(",failed,\"open: peak current")) << lines[2].toStdString();
    // The parenthesis and quote close the explanation, so this pins down the columns after it
    // without fixing the measured numbers within it.
    EXPECT_TRUE(lines[2].contains(")\",1,2,coordinates,score,")) << lines[2].toStdString();
    // Equal curves give a percentage of 0, and the 15 % in the reason is the threshold of 0.15
    // passed to compare_boards().
    EXPECT_TRUE(lines[1].contains(
        ",0,passed,\"no difference found\",1,1,coordinates,score,\"score 0 % below 15 %\""))
        << lines[1].toStdString();
    // Without a test curve the score and percentage stay empty rather than 0, which would read as
    // a perfect match. The rule is empty too, while its reason is still written as a quoted empty
    // text.
    EXPECT_TRUE(lines[3].endsWith(
        ",,,not comparable,\"the test pin has no measurement\",1,3,coordinates,,\"\""))
        << lines[3].toStdString();

    // A second pair of plans, because HOSTILE does not begin with an equals sign and so cannot
    // show the disarming.
    Plans formula;
    formula.reference.elements[0].pins[0].comment = "=1+1";
    const QString armed =
        tarvel::appcore::report::report_csv(compare_boards(formula.reference, formula.test, 0.15));
    // The leading apostrophe makes a spreadsheet take the cell as text. It belongs inside the
    // quotes, as part of the value.
    EXPECT_TRUE(armed.contains(",\"'=1+1\",")) << armed.toStdString();
}

TEST(ReportHtml, DrawsOnlyTheFailingPinsAndEscapesThePlansText) {
    const Plans plans;
    const auto comparison = compare_boards(plans.reference, plans.test, 0.15);
    const QString page =
        tarvel::appcore::report::report_html(comparison, std::nullopt, {"<ref>.uzf", "test.uzf"});
    EXPECT_FALSE(page.contains("<script")) << "plan text became markup";
    EXPECT_TRUE(page.contains("&lt;script&gt;alert(1)&lt;/script&gt; %1 &quot;q&quot;"));
    EXPECT_TRUE(page.contains("&lt;ref&gt;.uzf"));
    // One figure for three pins: pin 2 failed, pin 1 passed and pin 3 has nothing to compare.
    EXPECT_EQ(page.count("<figure "), 1);
    EXPECT_TRUE(page.contains("<figure id=\"plot-pin-1-2\" class=\"failed\">"));
    EXPECT_EQ(page.count("<polyline class=\"reference\""), 1);
    EXPECT_EQ(page.count("<polyline class=\"test\""), 1);
    // No image was given, so the section for it must be left out, heading included.
    EXPECT_FALSE(page.contains("<h2>Board</h2>"));
    // Worst first: the failed pin's row leads the table, the passed one ends it.
    EXPECT_LT(page.indexOf("<tr id=\"pin-1-2\""), page.indexOf("<tr id=\"pin-1-3\""));
    // Together with the line above this fixes the order as failed, not comparable, passed, that is
    // pins 2, 3, 1.
    EXPECT_LT(page.indexOf("<tr id=\"pin-1-3\""), page.indexOf("<tr id=\"pin-1-1\""));

    // The third field asks for the passed pins to be drawn as well; left out, as above, only pins
    // worth a look are.
    const QString every = tarvel::appcore::report::report_html(comparison, std::nullopt,
                                                               {"ref.uzf", "test.uzf", true});
    EXPECT_EQ(every.count("<figure "), 2) << "the passed pin too, never the one not compared";
    EXPECT_TRUE(every.contains("<figure id=\"plot-pin-1-1\" class=\"passed\">"));
}

TEST(ReportHtml, MarksEveryPinOnTheBoardImageCarriedInThePage) {
    const Plans plans;
    QImage image(320, 120, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const auto comparison = compare_boards(plans.reference, plans.test, 0.15);
    const QString page =
        tarvel::appcore::report::report_html(comparison, image, {"ref.uzf", "test.uzf"});
    EXPECT_TRUE(page.contains("<image href=\"data:image/"));
    // The closing quote in the pattern keeps this from also counting circles of the class
    // passed-with-difference.
    EXPECT_EQ(page.count("<circle class=\"passed\""), 1);
    EXPECT_EQ(page.count("<circle class=\"failed\""), 1);
    EXPECT_EQ(page.count("<circle class=\"not-comparable\""), 1);
    // The search is for the bare word, so even an SVG namespace declaration would fail here. SVG
    // placed inline in HTML does not need one.
    EXPECT_FALSE(page.contains("http")) << "the page must need no network";
}

TEST(ReportHtml, MarksPassesThatNameADifferenceApartAndDrawsThem) {
    // A resistor at 1.5 × its value scores under the threshold but is named.
    const Board reference = fx::board_of({{fx::reference_measurement(fx::resistor_curve(1000))},
                                          {fx::reference_measurement(fx::resistor_curve(1000))}});
    const Board test = fx::board_of({{fx::test_measurement(fx::resistor_curve(1000))},
                                     {fx::test_measurement(fx::resistor_curve(1500))}});
    const auto comparison = compare_boards(reference, test, 0.15);
    // Passes with a difference are counted within the passed, not beside them: both pins pass, and
    // one of the two is also in the count below.
    ASSERT_EQ(comparison.passed, 2);
    EXPECT_EQ(comparison.passed_with_difference, 1);
    QImage image(320, 120, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString page =
        tarvel::appcore::report::report_html(comparison, image, {"ref.uzf", "test.uzf"});
    EXPECT_TRUE(page.contains("<b>1</b>of the passed with a difference"));
    EXPECT_TRUE(page.contains("<tr id=\"pin-1-2\" class=\"passed-with-difference\">"));
    EXPECT_TRUE(page.contains("<tr id=\"pin-1-1\" class=\"passed\">"));
    EXPECT_EQ(page.count("<circle class=\"passed-with-difference\""), 1);
    // The figure is drawn without asking for every pin, so a named difference is enough to have a
    // passing pin shown, while the plain pass stays out.
    EXPECT_EQ(page.count("<figure "), 1);
    EXPECT_TRUE(page.contains("<figure id=\"plot-pin-1-2\" class=\"passed-with-difference\">"));
    EXPECT_TRUE(page.contains("<h2>Failing pins and passes with a difference</h2>"));
    EXPECT_FALSE(page.contains("<h2>How the plans pair</h2>")) << "nothing to say about pairing";
}

TEST(ReportHtml, SaysWherePinsArePairedOnlyByOrder) {
    // Pins on one spot without multiplexer outputs, as the window writes its plans.
    Board reference = fx::board_of({{fx::reference_measurement(fx::resistor_curve(1000))},
                                    {fx::reference_measurement(fx::resistor_curve(2000))}});
    Board test = fx::board_of({{fx::test_measurement(fx::resistor_curve(1000))},
                               {fx::test_measurement(fx::resistor_curve(2000))}});
    // Both boards need their pins moved onto one spot. Coordinates then cannot tell the pins
    // apart, and their order in the element is what remains to pair them by.
    for (Board* board : {&reference, &test}) {
        for (tarvel::core::Pin& pin : board->elements[0].pins) {
            pin.x = pin.y = 0;
        }
    }
    const QString page = tarvel::appcore::report::report_html(
        compare_boards(reference, test, 0.15), std::nullopt, {"ref.uzf", "test.uzf"});
    EXPECT_TRUE(
        page.contains("<h2>How the plans pair</h2><ul class=\"notes\"><li>2 pins in element "
                      "1 paired by order"));
    // Both rows carry the mark, not just the note at the top, so each doubtful pairing can be seen
    // where its result is read.
    EXPECT_EQ(page.count("<span class=\"by-order\""), 2);
}

}  // namespace
