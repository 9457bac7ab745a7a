// The curves CSV format: an export and the curve read back from it.

#include <gtest/gtest.h>

#include "appcore/curves_csv.h"
#include "core/errors.h"

namespace {

using tarvel::appcore::curve_from_csv;
using tarvel::core::IVCurve;

TEST(CurveFromCsv, ReadsTheFirstCurveOfAnExport) {
    const std::vector<double> first_voltages{0.5, -2.0}, first_currents{1.5e-05, 0.0012345};
    const std::vector<double> second_voltages{1.0, 2.0, 3.0}, second_currents{0.1, 0.2, 0.3};
    const QString text =
        tarvel::appcore::curves_csv({{"ref, \"A\"", &first_voltages, &first_currents},
                                     {"test", &second_voltages, &second_currents}},
                                    "V", "A");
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
