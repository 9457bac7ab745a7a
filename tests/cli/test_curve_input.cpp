// Curves read back from the plot's CSV export.

#include <gtest/gtest.h>

#include "cli/curve_input.h"
#include "core/errors.h"
#include "viewer/curves_csv.h"

namespace {

using tarvel::cli::curve_from_csv;
using tarvel::core::IVCurve;

TEST(CurveFromCsv, ReadsTheFirstCurveOfAnExport) {
    const tarvel::viewer::Curve first({0.5, -2.0}, {1.5e-05, 0.0012345});
    const tarvel::viewer::Curve second({1.0, 2.0, 3.0}, {0.1, 0.2, 0.3});
    const QString text =
        tarvel::viewer::curves_csv({{"ref, \"A\"", &first}, {"test", &second}}, "V", "A");
    EXPECT_EQ(curve_from_csv(text), IVCurve({1.5e-05, 0.0012345}, {0.5, -2.0}));

    QString crlf = text;
    crlf.replace("\n", "\r\n");
    EXPECT_EQ(curve_from_csv(crlf), IVCurve({1.5e-05, 0.0012345}, {0.5, -2.0}));
}

TEST(CurveFromCsv, RejectsTextThatIsNoExport) {
    const QString header = "\"c Voltage, V\",\"c Current, A\"\n";
    for (const QString& text : {
             QString(),
             QString("1.0,2.0\n3.0,4.0\n"),     // no header
             header + "1.0,2.0\nx,4.0\n",       // not a number
             header + "1.0,2.0\n,\n3.0,4.0\n",  // a point after the end
             header + "1.0\n",                  // one cell
             header + "1.0,2.0\n",              // a single point
         }) {
        EXPECT_THROW(curve_from_csv(text), tarvel::ValueError) << text.toStdString();
    }
}

}  // namespace
