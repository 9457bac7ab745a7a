// The GPIO reader against value files under a temporary sysfs root.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <optional>

#include "app/gpio/gpio_reader.h"
#include "core/errors.h"

namespace tarvel::app {
namespace {

class GpioFixture : public ::testing::Test {
  protected:
    static constexpr int PIN = 17;

    void SetUp() override { ASSERT_TRUE(root_.isValid()); }

    QString value_file() const { return root_.filePath("gpio17/value"); }

    // Writes the value file; absent removes it, pin directory and all.
    void set_value(const std::optional<QByteArray>& content) {
        if (!content) {
            QDir(root_.filePath("gpio17")).removeRecursively();
            return;
        }
        QDir().mkpath(root_.filePath("gpio17"));
        QFile file(value_file());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(*content);
    }

    QTemporaryDir root_;
};

TEST_F(GpioFixture, ReadsTheValueFileOfThePin) {
    GpioReader reader(PIN, 5.0, root_.path());
    EXPECT_EQ(reader.value_file(), root_.path() + "/gpio17/value");
    EXPECT_EQ(reader.poll_interval(), 200);
    EXPECT_EQ(GpioReader(PIN, 3.0).poll_interval(), 333);
    EXPECT_EQ(GpioReader(PIN).value_file(), "/sys/class/gpio/gpio17/value");
    for (double frequency : {0.0, -1.0}) {
        EXPECT_THROW(GpioReader(PIN, frequency), ValueError);
    }
    EXPECT_THROW(GpioReader(-1), ValueError);
}

// Each row is one tick: what the file holds then, and what the reader reports.
struct Tick {
    std::optional<QByteArray> content;  // absent: no value file
    std::optional<GpioState> reported;
    bool failure_reported;
};

TEST_F(GpioFixture, ReportsChangesOfLevelAndEachFailureOnce) {
    const std::vector<std::vector<Tick>> runs = {
        // The first tick reports the level, later ticks only changes.
        {{"0\n", GpioState::LOW, false},
         {"0\n", std::nullopt, false},
         {"1\n", GpioState::HIGH, false},
         {"1\n", std::nullopt, false},
         {"0\n", GpioState::LOW, false}},
        // Anything but a leading "1" is low: empty, garbage, a "1" later in the file.
        {{"1", GpioState::HIGH, false},
         {"", GpioState::LOW, false},
         {"1\n", GpioState::HIGH, false},
         {"x1\n", GpioState::LOW, false},
         {"\x01", std::nullopt, false},
         {"11", GpioState::HIGH, false}},
        // A pin not exported yet: one report, polling goes on, the level comes when it is.
        {{std::nullopt, std::nullopt, true},
         {std::nullopt, std::nullopt, false},
         {"1\n", GpioState::HIGH, false}},
        // A file that vanishes and returns: reported once per outage; the input counted as
        // released meanwhile, so the level comes again even when it is the one before.
        {{"1\n", GpioState::HIGH, false},
         {std::nullopt, std::nullopt, true},
         {std::nullopt, std::nullopt, false},
         {"1\n", GpioState::HIGH, false},
         {std::nullopt, std::nullopt, true},
         {"0\n", GpioState::LOW, false}},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        GpioReader reader(PIN, 5.0, root_.path());
        QSignalSpy states(&reader, &GpioReader::state_changed);
        QSignalSpy failures(&reader, &GpioReader::read_failed);
        for (size_t t = 0; t < runs[r].size(); ++t) {
            SCOPED_TRACE(testing::Message() << "run " << r << ", tick " << t);
            const Tick& tick = runs[r][t];
            set_value(tick.content);
            reader.poll();
            ASSERT_EQ(states.size(), tick.reported ? 1 : 0);
            if (tick.reported) {
                EXPECT_EQ(states.takeFirst().at(0).value<GpioState>(), *tick.reported);
            }
            ASSERT_EQ(failures.size(), tick.failure_reported ? 1 : 0);
            if (tick.failure_reported) {
                const QList<QVariant> failure = failures.takeFirst();
                EXPECT_EQ(failure.at(0).toInt(), PIN);
                EXPECT_TRUE(failure.at(1).toString().startsWith(value_file()))
                    << failure.at(1).toString().toStdString();
            }
        }
        set_value(std::nullopt);
    }
}

// A stop and start keeps the last level reported, so restarting on the same level reports
// nothing.
TEST_F(GpioFixture, PollsOnItsTimerInTheLightWorkersThread) {
    set_value("0\n");
    QThread thread;
    auto* reader = new GpioReader(PIN, 50.0, root_.path());
    reader->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, reader, &QObject::deleteLater);
    // Collected in this thread: a level may arrive at any moment after the start.
    std::vector<GpioState> states;
    QObject receiver;
    QObject::connect(reader, &GpioReader::state_changed, &receiver,
                     [&states](GpioState state) { states.push_back(state); });
    const auto reported = [&states](std::size_t count) {
        return QTest::qWaitFor([&] { return states.size() >= count; }, 5000);
    };
    thread.start();
    QMetaObject::invokeMethod(reader, &GpioReader::start);
    ASSERT_TRUE(reported(1));
    EXPECT_EQ(states.back(), GpioState::LOW);

    set_value("1\n");
    ASSERT_TRUE(reported(2));
    EXPECT_EQ(states.back(), GpioState::HIGH);

    QMetaObject::invokeMethod(reader, &GpioReader::stop, Qt::BlockingQueuedConnection);
    EXPECT_FALSE(reader->is_polling());
    set_value("0\n");
    set_value("1\n");
    QMetaObject::invokeMethod(reader, &GpioReader::start);
    // Several ticks, each done before the next, and their reports delivered.
    for (int tick = 0; tick < 3; ++tick) {
        QMetaObject::invokeMethod(reader, &GpioReader::poll, Qt::BlockingQueuedConnection);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(states.size(), 2U);
    thread.quit();
    thread.wait();
}

}  // namespace
}  // namespace tarvel::app
