// Curves read back from the plot's CSV export and from curve files.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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

TEST(CurveFile, HostileJsonIsAValueErrorNamingTheFile) {
    // 100000 levels used to overflow the stack.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("curve.json"));
    for (const QByteArray& text : {QByteArray(100000, '[') + QByteArray(100000, ']'),
                                   QByteArray(R"({"voltages": [1e400]})")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        try {
            tarvel::cli::read_curve_file(path);
            ADD_FAILURE() << "no error";
        } catch (const tarvel::ValueError& e) {
            EXPECT_NE(e.message().find(path.toStdString()), std::string::npos) << e.message();
        }
    }
}

}  // namespace
