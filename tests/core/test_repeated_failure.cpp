#include <gtest/gtest.h>

#include <QString>
#include <thread>

#include "core/log.h"
#include "core/repeated_failure.h"
#include "tests/support/test_support.h"

namespace tarvel::core {
namespace {

using namespace std::chrono_literals;

// A failure retried every 10 ms for three minutes and then cured: heard at the first attempt
// and once a minute with the attempts since, and once at the end with all of them.
TEST(RepeatedFailure, IsHeardOnceAMinuteAndWhenItEnds) {
    std::chrono::steady_clock::time_point now{};
    RepeatedFailure failure([&now] { return now; });
    std::vector<std::pair<int, int>> heard;  // (attempt, attempts since the last heard one)
    constexpr int ATTEMPTS = 18000;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt, now += 10ms) {
        const bool loud = failure.begin_attempt();
        const std::optional<int> since = failure.failed();
        EXPECT_EQ(loud, since.has_value()) << attempt;
        if (since) {
            heard.emplace_back(attempt, *since);
        }
    }
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {6000, 6000}, {12000, 6000}};
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(failure.begin_attempt()) << "over a minute since the last heard attempt";
    EXPECT_EQ(failure.succeeded(), ATTEMPTS);

    // Healthy again: every attempt is heard, success says nothing, a new failure starts anew.
    EXPECT_TRUE(failure.begin_attempt());
    EXPECT_EQ(failure.succeeded(), std::nullopt);
    EXPECT_TRUE(failure.begin_attempt());
    EXPECT_EQ(failure.failed(), 0);
    now += 1s;
    EXPECT_FALSE(failure.begin_attempt());
    EXPECT_EQ(failure.failed(), std::nullopt);
}

// A quiet scope drops the records of its own thread only, the program's and foreign ones.
TEST(RepeatedFailure, QuietLogSilencesOnlyItsThread) {
    const QString out = test::capture_stderr([] {
        {
            const QuietLog quiet;
            TARVEL_LOG_WARNING(QStringLiteral("dropped own"));
            qWarning("dropped foreign");
            std::thread([] { TARVEL_LOG_INFO(QStringLiteral("kept other thread")); }).join();
            const QuietLog loud(false);
            TARVEL_LOG_INFO(QStringLiteral("dropped inside a loud scope"));
        }
        TARVEL_LOG_INFO(QStringLiteral("kept after"));
    });
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    EXPECT_TRUE(lines[0].endsWith("kept other thread"));
    EXPECT_TRUE(lines[1].endsWith("kept after"));
}

}  // namespace
}  // namespace tarvel::core
