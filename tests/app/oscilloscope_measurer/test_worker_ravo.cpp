/*
 * Runs the measuring worker against a table of simulated devices and checks channel order, loss
 * and return of devices, refused settings and stopping. SetUp puts the compatibility file and the
 * variable naming the table in place before a worker is made. A test fills the table with plug(),
 * builds a worker and in most cases hands it to a WorkerRun, then waits on the readies, statuses,
 * errors and deliveries recorded there. Calling plug() again under a running worker is how devices
 * fail and recover. Log lines are counted by running a step inside capture_stderr.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "core/elements/json_convertible.h"
#include "tests/app/oscilloscope_measurer/worker_harness.h"
#include "tests/support/test_support.h"
#include "tests/support/working_directory.h"

namespace tarvel::test {
namespace {

using app::OscilloscopeMeasurer;

const QString A = QStringLiteral("com:///dev/ttyACM0");
const QString B = QStringLiteral("com:///dev/ttyACM1");

// The defaults describe a working device: firmware 1.0.12 lies inside the range SetUp writes, and
// the load is 1 kOhm. The tests fill it by position, so the field order matters: {} is a healthy
// device, {"1.0.12", true} an unplugged one, {"1.0.12", false, 100.0} a healthy one with a smaller
// resistor.
struct Device {
    std::string firmware = "1.0.12";
    bool unplugged = false;
    double ohms = 1000.0;
    // More fields of the table entry: fault and readiness switches.
    core::Json more = core::Json::object();
};

// Hardware channels on the RAVO10 stand-in: a device table and a compatibility file of the
// test's own, the latter in the working directory where the worker looks for it.
class WorkerRavo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The section name is what the status later reports as the library version, and the two
        // values become its list of compatible firmwares, release first.
        write(QStringLiteral("cur.ini"),
              "[Global]\nName = RAVO10\n\n[01.00.02]\nrelease = 1.0.0-1.0.99\nnext = 1.1.0\n");
        table_ = dir_.filePath(QStringLiteral("devices.json"));
        qputenv("TARVEL_RAVO10_DEVICES", table_.toLocal8Bit());
    }
    // The variable belongs to the whole process, so it is removed before another test could read a
    // table in a directory that is gone.
    void TearDown() override { qunsetenv("TARVEL_RAVO10_DEVICES"); }

    // QSaveFile renames a finished temporary file over the old one at commit, so a worker reading
    // the table while a test rewrites it finds either the old or the new text, not half of one.
    void write(const QString& name, const std::string& text) {
        QSaveFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        ASSERT_TRUE(file.commit());
    }
    // Replaces the whole table. A device left out of the map is absent, which differs from one
    // listed with unplugged set. Serial numbers follow the map's order: B gets 2 beside A, but 1
    // when it is alone.
    void plug(const std::map<QString, Device>& devices) {
        core::Json table = {{"devices", core::Json::object()}};
        int serial = 1;
        for (const auto& [uri, device] : devices) {
            table["devices"][uri.toStdString()] = {
                {"product_name", "RAVO10"},
                {"controller_name", "RAVO10"},
                {"firmware_version", firmware_numbers(device.firmware)},
                {"serial_number", serial++},
                {"unplugged", device.unplugged},
                {"component", {{"type", "resistor"}, {"value", device.ohms}, {"noise", 0.01}}}};
            // Comes last, so that a field in `more` is added to the entry or overrides one of the
            // same name set above.
            table["devices"][uri.toStdString()].update(device.more);
        }
        write(QStringLiteral("devices.json"), table.dump());
    }
    // Turns "1.0.12" into [1, 0, 12], the form the table holds.
    static core::Json firmware_numbers(const std::string& text) {
        core::Json numbers = core::Json::array();
        for (const QString& part : QString::fromStdString(text).split('.')) {
            numbers.push_back(part.toInt());
        }
        return numbers;
    }

    // The 2 ms pace keeps the waits short. The port list is captured by copy, since the function
    // outlives this call; left empty, it gives no USB place for either channel.
    static app::MeasuringEnvironment environment(
        std::vector<appcore::SerialPortDescription> ports = {}) {
        app::MeasuringEnvironment environment;
        environment.pace = core::ReadinessPace(std::chrono::milliseconds(2));
        environment.list_ports = [ports] { return ports; };
        return environment;
    }
    // Every worker starts at 5 V, the mode the voltage test later goes back to. Tests with a
    // single device pass an empty URL for b.
    static std::unique_ptr<OscilloscopeMeasurer> make_worker(
        const QString& a, const QString& b, app::MeasuringEnvironment environment) {
        return std::make_unique<OscilloscopeMeasurer>(
            a, b, appcore::Frequency::FREQUENCY_1KHZ, appcore::Voltage::VOLTAGE_5V,
            appcore::Current::CURRENT_2_5MA, nullptr, std::move(environment));
    }

  private:
    // The test writes its own "cur.ini".
    tarvel::test::WorkingDirectory dir_{tarvel::test::WorkingDirectory::CurIni::NONE};
    QString table_;
};

// Builds a description such as "USB VID:PID=0483:5740 LOCATION=1-1.2:1.0". A null location leaves
// that part out, which stands for a port whose place is unknown.
appcore::SerialPortDescription port(const char* device, const char* location) {
    QString description = QStringLiteral("USB VID:PID=0483:5740");
    if (location != nullptr) {
        description += QStringLiteral(" LOCATION=") + QString::fromLatin1(location);
    }
    return {QString::fromLatin1(device), description};
}

// The channel on the lower USB place comes first, whatever order the URLs were given in. Places
// compare as text: "1-1.10" precedes "1-1.2" because '1' is less than '2' at the first difference.
// With one place missing, A stays first. The order is settled when the worker is built, so no
// thread is started.
TEST_F(WorkerRavo, UsbPlacesOrderTheChannels) {
    plug({{A, {}}, {B, {}}});
    struct Case {
        const char* what;
        std::vector<appcore::SerialPortDescription> ports;
        QString channel_a;
    };
    const std::vector<Case> cases = {
        {"A on the lower place",
         {port("/dev/ttyACM0", "1-1.1:1.0"), port("/dev/ttyACM1", "1-1.2:1.0")},
         A},
        {"places swapped",
         {port("/dev/ttyACM0", "1-1.2:1.0"), port("/dev/ttyACM1", "1-1.1:1.0")},
         B},
        {"1-1.10 before 1-1.2",
         {port("/dev/ttyACM0", "1-1.2:1.0"), port("/dev/ttyACM1", "1-1.10:1.0")},
         B},
        {"a place unknown", {port("/dev/ttyACM0", "1-1.2:1.0"), port("/dev/ttyACM1", nullptr)}, A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto worker = make_worker(A, B, environment(c.ports));
        const auto& measurers = worker->measurement_system().measurers();
        ASSERT_EQ(measurers.size(), 2u);
        EXPECT_EQ(QString::fromStdString(measurers[0]->url()), c.channel_a);
        // The names follow the position, not the URL: with the places swapped, B becomes "ref".
        EXPECT_EQ(measurers[0]->name(), "ref");
        EXPECT_EQ(measurers[1]->name(), "test");
    }
}

TEST_F(WorkerRavo, AbsentChannelADropsChannelBUntilItAppears) {
    plug({{B, {}}});
    // The measurers are looked at before the worker is handed to WorkerRun, while nothing else is
    // using it. B is present, yet the list is empty because A could not be created.
    auto worker = make_worker(A, B, environment());
    EXPECT_TRUE(worker->measurement_system().measurers().empty());
    WorkerRun run(std::move(worker));
    const QString log = capture_stderr([&] {
        run.start_and_request();
        // Four readiness signals mean that several attempts have failed by now, so a count of one
        // below shows that the repeats were kept out of the log.
        ASSERT_TRUE(run.wait_until([&] { return run.readies.size() >= 4; }));
    });
    // Retried every 10 ms, the failure is logged once (then once a minute), with what the
    // device library said about it.
    EXPECT_EQ(
        log.count(QStringLiteral("Try to create RAVO for com:///dev/ttyACM0 (force open = False)")),
        1)
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("No device answers on com:///dev/ttyACM0")), 1);
    EXPECT_TRUE(run.deliveries.empty());
    EXPECT_EQ(std::count(run.readies.begin(), run.readies.end(), true), 0);
    const QString cured = capture_stderr([&] {
        // A is plugged in inside the capture, so the message about the creation cannot slip out
        // before the listening begins.
        plug({{A, {}}, {B, {}}});
        ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= 3; }));
    });
    EXPECT_TRUE(cured.contains(QStringLiteral("Measurers created after "))) << cured.toStdString();
    EXPECT_EQ(run.readies.back(), true);
    EXPECT_TRUE(status_signals_paired(run.order));
}

// Firmware 0.9.0 is outside 1.0.0-1.0.99 and is not 1.1.0. One such device holds back both
// channels: A is healthy, but no pair arrives until the start is forced.
TEST_F(WorkerRavo, IncompatibleFirmwareIsReportedAtEveryRetryUntilForced) {
    plug({{A, {}}, {B, {"0.9.0"}}});
    WorkerRun run(make_worker(A, B, environment()));
    run.start_and_request();
    ASSERT_TRUE(run.wait_until([&] {
        return std::count_if(run.statuses.begin(), run.statuses.end(),
                             [](const Status& s) { return s.not_correct; }) >= 3;
    }));
    // Goes through all the recorded statuses, not just the three waited for, so a single one
    // without the mismatch would fail the test.
    for (const Status& status : run.statuses) {
        ASSERT_TRUE(status.not_correct);
        EXPECT_EQ(status.name, QStringLiteral("RAVO10"));
        EXPECT_EQ(status.library_version, QStringLiteral("01.00.02"));
        EXPECT_EQ(status.firmware_version, QStringLiteral("0.9.0"));
        EXPECT_EQ(status.compatible_firmwares,
                  (QStringList{QStringLiteral("1.0.0-1.0.99"), QStringLiteral("1.1.0")}));
    }
    EXPECT_TRUE(run.deliveries.empty());
    const QString log = capture_stderr([&] {
        run.call([](OscilloscopeMeasurer& w) { w.force_start_ravo(); });
        ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= 3; }));
    });
    // The forced measurers are created closed: one failed step, one successful reconnection.
    EXPECT_EQ(
        log.count(QStringLiteral("Try to create RAVO for com:///dev/ttyACM0 (force open = True)")),
        1);
    EXPECT_EQ(log.count(QStringLiteral("Reconnection status: True")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Reconnection status: False")), 0);
    EXPECT_EQ(run.readies.back(), true);
    EXPECT_EQ(run.deliveries.back().test.voltages.size(), 100u);
    EXPECT_TRUE(status_signals_paired(run.order));
}

TEST_F(WorkerRavo, UnpluggedDeviceStopsDeliveriesAndAFrozenChannelKeepsItsCurve) {
    plug({{A, {}}, {B, {}}});
    WorkerRun run(make_worker(A, B, environment()));
    run.start_and_request();
    ASSERT_TRUE(run.wait_until([&] { return !run.deliveries.empty(); }));
    run.call([](OscilloscopeMeasurer& w) { w.set_freeze_reference_curve(true); });
    ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= 3; }));
    // These two copies are the yardsticks for later: the reference must come back identical after
    // the loss of B, while the test curve must change.
    const app::ChannelCurve frozen = run.deliveries.back().reference;
    const app::ChannelCurve test_before = run.deliveries.back().test;

    plug({{A, {}}, {B, {"1.0.12", true}}});
    QString log = capture_stderr([&] {
        ASSERT_TRUE(run.wait_until(
            [&] { return std::count(run.readies.begin(), run.readies.end(), false) >= 3; }));
    });
    const std::size_t delivered = run.deliveries.size();
    EXPECT_EQ(log.count(QStringLiteral("Reconnection status: False")), 1) << log.toStdString();
    // Neither the steps nor the reconnections repeat what the device library said.
    EXPECT_LE(log.count(QStringLiteral("\n")), 8) << log.toStdString();

    log = capture_stderr([&] {
        // Another component under channel B's probe tells a fresh curve from an old one.
        plug({{A, {}}, {B, {"1.0.12", false, 100.0}}});
        // At least two new pairs are required: with 5 delivered before, the wait ends at 7. The
        // last one is then well past any pair that was under way when the count was taken.
        ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() > delivered + 1; }));
    });
    EXPECT_TRUE(log.contains(QStringLiteral("Reconnection status: True")));
    EXPECT_TRUE(log.contains(QStringLiteral("Reconnected after "))) << log.toStdString();
    EXPECT_EQ(run.readies.back(), true);
    const Delivery& after = run.deliveries.back();
    EXPECT_EQ(after.reference, frozen);
    EXPECT_EQ(after.test.voltages.size(), 100u);
    // With the 4750 ohms in series, the peak falls from about 0.87 V at 1 kOhm to 5 * 100 / 4850 =
    // 0.10 V at 100 ohms, far below half. A curve left over from before the loss would not pass.
    EXPECT_LT(mean_abs_voltage(after.test), mean_abs_voltage(test_before) / 2);
    EXPECT_TRUE(status_signals_paired(run.order));
}

// Works on magnitudes, so the negative half of the loop counts too; a curve without points gives
// 0.
double peak_voltage(const app::ChannelCurve& slot) {
    double peak = 0;
    for (double v : slot.voltages) {
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

TEST_F(WorkerRavo, APairCarriesOnlyModesEveryDeviceTook) {
    // Channel B refuses 12 V; the operator keeps it, or goes back to 5 V while B still refuses.
    for (const bool going_back : {false, true}) {
        SCOPED_TRACE(going_back ? "going back to 5 V" : "keeping 12 V");
        plug({{A, {}}, {B, {}}});
        app::MeasuringEnvironment quick = environment();
        // Much shorter than the 200 ms pause below, so that the worker has time to resume while B
        // is still refusing.
        quick.resume_delay = std::chrono::milliseconds(20);
        WorkerRun run(make_worker(A, B, quick));
        run.start_and_request();
        ASSERT_TRUE(run.wait_until([&] { return !run.deliveries.empty(); }));

        Device refusing;
        // Makes just this call fail on B. A still accepts the new settings, so for a while the two
        // devices may stand at different voltages.
        refusing.more = {{"failing_calls", {{"ravo_set_measurement_settings", -3}}}};
        plug({{A, {}}, {B, refusing}});
        run.call([](OscilloscopeMeasurer& w) { w.set_voltage(appcore::Voltage::VOLTAGE_12V); });
        ASSERT_TRUE(run.wait_until([&] { return !run.errors.empty(); }));
        EXPECT_TRUE(
            run.errors.front().contains(QStringLiteral("ravo_set_measurement_settings on ") + B))
            << run.errors.front().toStdString();
        if (going_back) {
            run.call([](OscilloscopeMeasurer& w) { w.set_voltage(appcore::Voltage::VOLTAGE_5V); });
        }
        QTest::qWait(200);
        // Counted while B still refuses. Three pairs beyond this number show that deliveries go on
        // once B accepts settings again.
        const std::size_t refused = run.deliveries.size();

        plug({{A, {}}, {B, {}}});
        ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= refused + 3; }));
        for (const Delivery& delivery : run.deliveries) {
            // 12 V through 4750 ohms into 1 kOhm peaks near 2.1 V; 5 V near 0.87 V.
            if (delivery.voltage == appcore::Voltage::VOLTAGE_12V) {
                // Both curves are checked against the voltage the pair is labelled with. A
                // reference near 2.1 V beside a test curve near 0.87 V would be a pair measured in
                // two modes, and one of the limits would catch it in either labelling.
                EXPECT_GT(peak_voltage(delivery.test), 1.5);
                EXPECT_GT(peak_voltage(delivery.reference), 1.5);
            } else {
                EXPECT_LT(peak_voltage(delivery.test), 1.2);
                EXPECT_LT(peak_voltage(delivery.reference), 1.2);
            }
        }
        EXPECT_EQ(run.deliveries.back().voltage,
                  going_back ? appcore::Voltage::VOLTAGE_5V : appcore::Voltage::VOLTAGE_12V);
    }
}

// A stop must break into a step that is waiting for readiness, or closing the program would hang
// for the rest of that wait.
TEST_F(WorkerRavo, StopEndsAStepWaitingForANeverReadyDevice) {
    Device never;
    never.more = {{"never_ready", true}};
    plug({{A, never}});
    // The program's own poll interval, so that the stop is seen as the program would see it.
    app::MeasuringEnvironment program = environment();
    program.pace = core::ReadinessPace(std::chrono::milliseconds(50));
    auto run = std::make_unique<WorkerRun>(make_worker(A, "", program));
    run->start_and_request();
    QTest::qWait(300);  // well inside the first step's wait of 2 s
    QElapsedTimer stopping;
    stopping.start();
    EXPECT_TRUE(run->thread().stop(std::chrono::seconds(5)));
    // Within a poll, not at the wait's end 1.8 s later; the margin is for loaded machines.
    EXPECT_LT(stopping.elapsed(), 1000);
    EXPECT_TRUE(run->deliveries.empty());
    EXPECT_EQ(run->thread().worker(), nullptr);
}

// A stop that runs out of time must not destroy the worker, because the thread is still inside its
// step and using it. The caller can ask again, and the worker goes once the thread has ended.
TEST_F(WorkerRavo, AStopThatTimesOutLeavesTheWorkerAliveUntilTheThreadEnds) {
    Device never;
    never.more = {{"never_ready", true}};
    plug({{A, never}});
    // Polls far apart, so that a wait of a millisecond ends before the stop is seen.
    app::MeasuringEnvironment slow_polls = environment();
    slow_polls.pace = core::ReadinessPace(std::chrono::milliseconds(400));
    app::MeasurerThread thread(make_worker(A, "", slow_polls));
    thread.start();
    // Queued, so the call returns at once and the step runs in the thread the worker lives in.
    // Called directly, it would keep the test itself in the wait.
    QMetaObject::invokeMethod(thread.worker(), &OscilloscopeMeasurer::async_measure,
                              Qt::QueuedConnection);
    QTest::qWait(250);  // inside the first poll's sleep
    // At 250 ms of a 400 ms sleep the next poll is about 150 ms away, so one millisecond is too
    // short. The second stop has 5 s and outlasts the sleep.
    EXPECT_FALSE(thread.stop(std::chrono::milliseconds(1)));
    EXPECT_NE(thread.worker(), nullptr);
    EXPECT_TRUE(thread.stop(std::chrono::seconds(5)));
    EXPECT_EQ(thread.worker(), nullptr);
}

// Separates devices that need time from one that will not become ready. The first pair of devices
// answers within the step's wait: 20 polls at 2 ms take about 40 ms. The last one is dropped and
// reconnected again and again, with no pairs delivered meanwhile.
TEST_F(WorkerRavo, ANeverReadyDeviceIsReconnectedWhileSlowAndLateOnesDeliver) {
    Device never;
    never.more = {{"never_ready", true}};
    Device slow;
    slow.more = {{"ready_delay", 0.3}};
    Device late;
    late.more = {{"ready_after_polls", 20}};
    plug({{A, slow}, {B, late}});
    WorkerRun run(make_worker(A, B, environment()));
    run.start_and_request();
    ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= 2; }));
    EXPECT_EQ(run.readies.back(), true);

    const QString log = capture_stderr([&] {
        plug({{A, {}}, {B, never}});
        ASSERT_TRUE(run.wait_until(
            [&] { return std::count(run.readies.begin(), run.readies.end(), false) >= 3; }));
        const std::size_t delivered = run.deliveries.size();
        QTest::qWait(100);
        // Allows for one pair already on its way when the count was taken; more would mean that B
        // is still being measured.
        EXPECT_LE(run.deliveries.size(), delivered + 1);
    });
    // Lost again at every step, the device is told once (then once a minute), not each time.
    EXPECT_EQ(log.count(QStringLiteral("test (") + B + QStringLiteral(") is not ready after")), 1)
        << log.toStdString();
    // The device can be opened again each time, it just does not get ready, so the reconnection
    // itself succeeds. This message too appears once, however often the cycle repeats.
    EXPECT_EQ(log.count(QStringLiteral("Reconnection status: True")), 1) << log.toStdString();

    // Counted afresh, as a late pair may have arrived since the count inside the capture.
    const std::size_t before = run.deliveries.size();
    plug({{A, {}}, {B, {}}});
    ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= before + 2; }));
    EXPECT_EQ(run.readies.back(), true);
    EXPECT_TRUE(status_signals_paired(run.order));
}

}  // namespace
}  // namespace tarvel::test
