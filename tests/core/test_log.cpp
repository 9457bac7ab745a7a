/*
 * Checks log lines in two ways: by calling the formatting functions with a hand-made context and
 * time, and by logging for real while standard error is captured. The first way fixes the exact
 * text, including how an origin is cut from a file path and a compiler's function signature. The
 * second shows which messages get through and that lines from several threads do not mix.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <thread>
#include <vector>

#include "core/log.h"
#include "tests/support/test_support.h"

namespace tarvel::core {
namespace {

TEST(Log, LineFormat) {
    const QMessageLogContext context("/src/app/gui/application.cpp", 12,
                                     "void tarvel::app::Application::load_translation()",
                                     "tarvel-k");
    // 42 milliseconds must come out as ",042": the field is padded to three digits.
    const QDateTime when(QDate(2024, 3, 1), QTime(14, 5, 9, 42));
    const std::vector<std::pair<QtMsgType, QString>> levels = {
        {QtInfoMsg, "INFO"}, {QtWarningMsg, "WARNING"}, {QtCriticalMsg, "ERROR"}};
    for (const auto& [type, name] : levels) {
        EXPECT_EQ(format_log_line(type, context, "hello", when),
                  "2024-03-01 14:05:09,042 - " + name + " - application.load_translation: hello");
    }
}

TEST(Log, OriginIsModuleAndBareFunctionName) {
    // Both kinds of path separator count, and only the last suffix goes, so "b.c.cpp" gives "b.c".
    // A comma or bracket in the return type must not be taken for the arguments, and a lambda is
    // logged under the function that holds it.
    const std::vector<std::tuple<const char*, const char*, QString>> cases = {
        {"main.cpp", "int main(int, char**)", "main.main"},
        {"/a/b/gpio_reader.cpp", "void tarvel::app::GpioReader::start()", "gpio_reader.start"},
        {"C:\\src\\x.cpp", "static int ns::X::f(int) const", "x.f"},
        {"/a/b.c.cpp", "std::map<int, int> {anonymous}::table()", "b.c.table"},
        {"/a/w.cpp", "void ns::W::run()::<lambda()>", "w.run"},
        {"/a/t.cpp", "T ns::pick(T) [with T = int]", "t.pick"},
    };
    for (const auto& [file, function, origin] : cases) {
        EXPECT_EQ(log_origin(file, function), origin) << function;
    }
}

// Only INFO and above of the program's logger reach standard error; other categories give
// their warnings and errors as the bare text.
TEST(Log, Levels) {
    const QString out = test::capture_stderr([] {
        qCDebug(tarvel_log) << "dropped debug";
        TARVEL_LOG_INFO(QStringLiteral("kept info"));
        TARVEL_LOG_WARNING(QStringLiteral("kept warning"));
        qInfo() << "dropped foreign info";
        qWarning("foreign warning");
    });
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // The lines are read by index below, so the test has to stop here if any are missing.
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    // TestBody is the method that the TEST macro defines. The calls are made in a lambda inside
    // it, which the origin does not show.
    EXPECT_TRUE(lines[0].endsWith(" - INFO - test_log.TestBody: kept info"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" - WARNING - test_log.TestBody: kept warning"));
    EXPECT_EQ(lines[2], "foreign warning");
}

TEST(Log, LinesFromThreadsLoggingAtOnceStayWhole) {
    constexpr int THREADS = 4;
    constexpr int LINES = 25000;
    const QString out = test::capture_stderr([] {
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < LINES; ++i) {
                    TARVEL_LOG_INFO(QStringLiteral("thread %1 line %2").arg(t).arg(i));
                }
            });
        }
        for (std::thread& thread : threads) {
            // The threads have to finish before the capture ends, or their last lines would be
            // missing from the text.
            thread.join();
        }
    });
    // The anchors at both ends make a line fail if a piece of another is stuck to it. A single
    // digit for the thread is enough as long as THREADS is at most 10.
    const QRegularExpression whole(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - INFO - test_log\.\w+: thread \d line \d+$)"));
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), THREADS * LINES);
    int broken = 0;
    for (const QString& line : lines) {
        // The count goes up for each broken line, but only the first three are printed, so that a
        // bad run does not flood the report with up to 100000 lines.
        if (!whole.match(line).hasMatch() && ++broken <= 3) {
            ADD_FAILURE() << line.toStdString();
        }
    }
    EXPECT_EQ(broken, 0);
}

}  // namespace
}  // namespace tarvel::core
