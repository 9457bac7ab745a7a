// Curve files as tarvel-cli reads them.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "cli/curve_input.h"
#include "core/errors.h"

namespace {

// The message of the ValueError that reading the file raises, empty when none.
std::string value_error_of(const QString& path) {
    try {
        tarvel::cli::read_curve_file(path);
        ADD_FAILURE() << "no error";
    } catch (const tarvel::ValueError& e) {
        return e.message();
    }
    return {};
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
        const std::string message = value_error_of(path);
        EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
    }
}

TEST(CurveFile, AFileAboveTheBoundIsRefusedUnread) {
    // An 80 MB file once took 1.8 GB; one byte above the bound is refused before it is read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("curve.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[");
    ASSERT_TRUE(file.resize(tarvel::cli::MAX_CURVE_FILE_SIZE + 1));
    file.close();
    const std::string message = value_error_of(path);
    EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
    EXPECT_NE(message.find("too large"), std::string::npos) << message;
}

}  // namespace
