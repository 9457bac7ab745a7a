// Curve files as tarvel-cli reads them.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "cli/curve_input.h"
#include "core/errors.h"

namespace {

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
