/*
 * Drives the oscilloscope worker with simulated channels on a manual clock and checks what it
 * sends: curves, readiness, status and errors. Most tests hand the worker to a WorkerRun, start
 * it, and then wait until the recorded signals meet a condition, since the number of steps made
 * meanwhile is not fixed. One test calls the steps directly in its own thread and compares the
 * exact sleeps. Special measurers enter through the environment's make_virtual factory. Whatever a
 * test wants to steer or read later, such as the clock, a failure count or a journal, is held by
 * shared pointer, because the environment and the worker are moved away.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/error_window.h"
#include "core/errors.h"
#include "core/ivmeasurer/iv_measurer_virtual.h"
#include "core/ivmeasurer/iv_measurer_virtual_bad.h"
#include "core/xcall/xcall_errors.h"
#include "tests/app/oscilloscope_measurer/worker_harness.h"
#include "tests/support/test_support.h"

namespace tarvel::test {
namespace {

using app::OscilloscopeMeasurer;
using appcore::Current;
using appcore::Frequency;
using appcore::Voltage;

// Simulated channels on a manual clock, so that no step waits in real time.
app::MeasuringEnvironment manual_time() {
    app::MeasuringEnvironment environment;
    // A fresh clock for each environment, so that time passed and sleeps recorded in one test do
    // not show up in another.
    environment.clock = std::make_shared<ManualClock>();
    environment.resume_delay = std::chrono::milliseconds(20);
    return environment;
}

// The environment is taken by value and moved on. A caller that needs the clock afterwards has to
// keep its own pointer before passing the environment with std::move. Voltage and current are
// fixed here, so the modes in the tests below start from 5 V and 2.5 mA.
std::unique_ptr<OscilloscopeMeasurer> make_worker(const QString& a, const QString& b,
                                                  app::MeasuringEnvironment environment,
                                                  Frequency frequency = Frequency::FREQUENCY_1KHZ) {
    return std::make_unique<OscilloscopeMeasurer>(a, b, frequency, Voltage::VOLTAGE_5V,
                                                  Current::CURRENT_2_5MA, nullptr,
                                                  std::move(environment));
}

// The measurer must have a "nominal" parameter that holds a double; a value of another type makes
// std::get throw std::bad_variant_access.
double nominal_of(const core::IVMeasurerBase& measurer) {
    return std::get<double>(*measurer.get_current_value_of_parameter("nominal"));
}

TEST(WorkerVirtual, TwoVirtualChannelsKeepTheirOrderAndNominals) {
    auto worker = make_worker("virtual", "virtual", manual_time());
    const auto& measurers = worker->measurement_system().measurers();
    ASSERT_EQ(measurers.size(), 2u);
    EXPECT_EQ(measurers[0]->name(), "ref");
    EXPECT_EQ(measurers[1]->name(), "test");
    EXPECT_EQ(nominal_of(*measurers[0]), 1000.0);
    EXPECT_EQ(nominal_of(*measurers[1]), 100.0);

    // The measurers are looked at before this line, because the move leaves `worker` null.
    WorkerRun run(std::move(worker));
    run.start_and_request();
    ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= 5; }));
    for (const Delivery& delivery : run.deliveries) {
        ASSERT_EQ(delivery.reference.voltages.size(), 100u);
        ASSERT_EQ(delivery.test.voltages.size(), 100u);
        // 5 V over 1000 or 100 ohms behind 4750 ohms: about 0.87 V and 0.10 V amplitude.
        EXPECT_GT(mean_abs_voltage(delivery.reference), 0.4);
        // Taken as a sine, a curve has a mean absolute value of 2/pi of its amplitude: about 0.55
        // V for the reference and 0.07 V for the test channel. Swapped channels would therefore
        // break both bounds.
        EXPECT_LT(mean_abs_voltage(delivery.test), 0.25);
        EXPECT_EQ(delivery.frequency, Frequency::FREQUENCY_1KHZ);
    }
    EXPECT_EQ(run.readies.front(), true);
    EXPECT_TRUE(status_signals_paired(run.order));
}

TEST(WorkerVirtual, ADevicePacedLoopPollsAtTheDevicesTimeAndKeepsItsStepInterval) {
    // Two channels at 100 Hz, whose simulation counts as ready once its 20 ms have passed,
    // two steps of the worker called in this thread.
    struct Case {
        // Goes into SCOPED_TRACE, so that a failed check names its case.
        const char* what;
        int pace_ms;
        std::chrono::microseconds step_interval;
        // The sleeps expected on the manual clock, in seconds and in order, over both steps and
        // both channels.
        std::vector<double> sleeps;
    };
    // Two steps of two channels make four measurements. At the 50 ms pace each takes one sleep,
    // hence 4 entries; device-paced each takes 20 ms and 2 ms, hence 8. In the last case the first
    // step takes 2 x 22 = 44 ms, so the second starts with a sleep of 50 - 44 = 6 ms. Nothing
    // follows the second step, because the interval is waited out at the start of a step and not
    // at its end.
    const std::vector<Case> cases = {
        {"the makers' pace: a poll at once and one 50 ms later",
         50,
         std::chrono::microseconds(0),
         {0.05, 0.05, 0.05, 0.05}},
        {"device-paced: the device's time, then 2 ms",
         2,
         std::chrono::microseconds(0),
         {0.02, 0.002, 0.02, 0.002, 0.02, 0.002, 0.02, 0.002}},
        {"the second step waits out the 50 ms since the first began",
         2,
         std::chrono::microseconds(50000),
         {0.02, 0.002, 0.02, 0.002, 0.006, 0.02, 0.002, 0.02, 0.002}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::MeasuringEnvironment environment = manual_time();
        // The cast holds because manual_time() puts a ManualClock there. The raw pointer stays
        // valid because `environment` is copied into the worker below, not moved, and so keeps its
        // share of the clock.
        auto* clock = static_cast<ManualClock*>(environment.clock.get());
        environment.pace = core::ReadinessPace(std::chrono::milliseconds(c.pace_ms));
        environment.step_interval = c.step_interval;
        auto worker = make_worker("virtual", "virtual", environment, Frequency::FREQUENCY_100HZ);
        int delivered = 0;
        // With no receiver object given, the lambda runs directly in the thread that emits the
        // signal, which is this one. The count is therefore complete as soon as async_measure()
        // returns.
        QObject::connect(worker.get(), &OscilloscopeMeasurer::curves_ready, [&] { ++delivered; });
        worker->start();
        worker->async_measure();
        worker->async_measure();
        EXPECT_EQ(delivered, 2);
        // Has to stop the case on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(clock->sleeps.size(), c.sleeps.size());
        for (std::size_t i = 0; i < c.sleeps.size(); ++i) {
            EXPECT_NEAR(clock->sleeps[i], c.sleeps[i], 1e-9) << "sleep " << i;
        }
    }
}

// The role follows the order of the channels in use, while the nominal stays with the channel: B
// alone becomes "ref" but keeps its 100 ohms, where A would have 1000.
TEST(WorkerVirtual, OnlyChannelBVirtualServesAsReference) {
    auto worker = make_worker("", "virtual", manual_time());
    const auto& measurers = worker->measurement_system().measurers();
    ASSERT_EQ(measurers.size(), 1u);
    EXPECT_EQ(measurers[0]->name(), "ref");
    EXPECT_EQ(nominal_of(*measurers[0]), 100.0);

    WorkerRun run(std::move(worker));
    run.start_and_request();
    ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= 3; }));
    for (const Delivery& delivery : run.deliveries) {
        EXPECT_EQ(delivery.reference.voltages.size(), 100u);
        // With no second measurer the test curve is delivered empty rather than left out of the
        // pair.
        EXPECT_TRUE(delivery.test.is_empty());
    }
}

TEST(WorkerVirtual, NoUsablePathMeansNoDevices) {
    auto worker = make_worker("", "nonsense", manual_time());
    EXPECT_TRUE(worker->measurement_system().measurers().empty());
    WorkerRun run(std::move(worker));
    run.start_and_request();
    // Three signals show that the loop goes on asking without devices instead of ending after the
    // first answer.
    ASSERT_TRUE(run.wait_until([&] { return run.readies.size() >= 3; }));
    run.stop_requesting();
    EXPECT_TRUE(run.deliveries.empty());
    for (bool ready : run.readies) {
        EXPECT_FALSE(ready);
    }
    for (const Status& status : run.statuses) {
        // Having no devices is reported as "not ready" only, not as an incorrect status.
        EXPECT_FALSE(status.not_correct);
    }
    EXPECT_TRUE(status_signals_paired(run.order));
}

TEST(WorkerVirtual, ModeChangeWhileFrozenChangesTheModesAtOnceAndKeepsTheCurve) {
    WorkerRun run(make_worker("virtual", "virtual", manual_time()));
    run.start_and_request();
    ASSERT_TRUE(run.wait_until([&] { return !run.deliveries.empty(); }));
    run.call([](OscilloscopeMeasurer& w) { w.set_freeze_reference_curve(true); });
    // Both later requests see the freeze; the second also the new modes.
    ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= 3; }));
    // An index and, below, a copy of the curve are kept rather than references, because the next
    // wait adds to the deliveries.
    const std::size_t frozen_from = run.deliveries.size() - 1;
    const app::ChannelCurve frozen = run.deliveries[frozen_from].reference;
    // All three modes change in one call, and the delivery that shows the new frequency is
    // expected to carry the new voltage and current as well.
    run.call([](OscilloscopeMeasurer& w) {
        w.set_frequency(Frequency::FREQUENCY_100HZ);
        w.set_voltage(Voltage::VOLTAGE_12V);
        w.set_current(Current::CURRENT_25MA);
    });
    ASSERT_TRUE(run.wait_until(
        [&] { return run.deliveries.back().frequency == Frequency::FREQUENCY_100HZ; }));
    const Delivery& changed = run.deliveries.back();
    EXPECT_EQ(changed.voltage, Voltage::VOLTAGE_12V);
    EXPECT_EQ(changed.current, Current::CURRENT_25MA);
    // The kept reference was measured in the old modes and still goes out unchanged beside the new
    // ones. The test channel is not frozen, so its curve has to differ.
    EXPECT_EQ(changed.reference, frozen);
    EXPECT_NE(changed.test, run.deliveries[frozen_from].test);
}

// Without measuring, each step still takes a poll's time (on the manual clock): frozen
// curves are delivered at the pace of live ones, not as fast as the two threads can go.
TEST(WorkerVirtual, BothFrozenDeliversTheKeptCurvesWithoutMeasuringAtAPollsPace) {
    app::MeasuringEnvironment environment = manual_time();
    // Taken before the environment is moved into the worker, so that the test can still read the
    // time.
    auto clock = std::static_pointer_cast<ManualClock>(environment.clock);
    WorkerRun run(make_worker("virtual", "virtual", std::move(environment)));
    run.start_and_request();
    ASSERT_TRUE(run.wait_until([&] { return !run.deliveries.empty(); }));
    // Zero means that the freeze is not applied yet, which is what the wait after the call looks
    // for. It is atomic because the worker's side writes it while this side polls it.
    std::atomic<double> frozen_at{0.0};
    run.call([&](OscilloscopeMeasurer& w) {
        w.set_freeze_reference_curve(true);
        w.set_freeze_test_curve(true);
        // Read after both freezes, so that the time measured from here covers steps without
        // measuring.
        frozen_at = clock->now();
    });
    ASSERT_TRUE(run.wait_until([&] { return frozen_at > 0.0; }));
    // The pair on its way may still be a measured one.
    const std::size_t frozen_from = run.deliveries.size() + 1;
    // With 2 pairs delivered so far, frozen_from is 3 and the wait ends at 8, which leaves at
    // least 5 frozen steps to count.
    ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= frozen_from + 5; }));
    run.stop_requesting();
    // The thread is stopped before the clock and the deliveries are compared, so that the worker
    // no longer moves the time on between the two readings.
    run.thread().stop();
    const Delivery& last = run.deliveries.back();
    EXPECT_EQ(last.reference, run.deliveries[run.deliveries.size() - 2].reference);
    EXPECT_EQ(last.test, run.deliveries[run.deliveries.size() - 2].test);
    const double frozen_steps = static_cast<double>(run.deliveries.size() - frozen_from);
    // A lower bound only: each counted step must have taken at least one poll's time, so 5 steps
    // need at least 5 x READINESS_POLL_SECONDS.
    EXPECT_GE(clock->now() - frozen_at, frozen_steps * core::READINESS_POLL_SECONDS);
}

// A simulated measurer whose device library answers "no device" while told to.
class NoDeviceSwitch : public core::IVMeasurerVirtual {
  public:
    NoDeviceSwitch(std::shared_ptr<std::atomic<int>> failures,
                   std::shared_ptr<core::MeasurerClock> clock)
        : IVMeasurerVirtual("", "", false, std::move(clock)), failures_(std::move(failures)) {}
    // Each throw uses up one failure: with the count at 3, three calls throw and the fourth
    // measures. The throw comes before the base call, so a failed trigger does not start the
    // simulation. The check and the decrement are two separate operations, so only one thread may
    // count down; the test merely sets the value.
    void trigger_measurement() override {
        if (*failures_ > 0) {
            --*failures_;
            throw core::XcallNoDeviceError();
        }
        IVMeasurerVirtual::trigger_measurement();
    }

  private:
    // Shared with the test, which sets the count while the worker owns the measurer.
    std::shared_ptr<std::atomic<int>> failures_;
};

// Every failed step is sent, with the device, for the error window to count; the log says
// the run of failures once and once more when measuring goes on.
TEST(WorkerVirtual, AnErrorOutsideTheGuardsKindsEndsTheStepAndEveryRepeatIsSent) {
    auto failures = std::make_shared<std::atomic<int>>(0);
    app::MeasuringEnvironment environment = manual_time();
    // Captures by value, because the factory moves into the worker together with the environment.
    // The measurer gets the environment's own clock, so that it and the worker see the same time.
    environment.make_virtual = [failures, clock = environment.clock] {
        return std::make_unique<NoDeviceSwitch>(failures, clock);
    };
    WorkerRun run(make_worker("virtual", "", std::move(environment)));
    run.start_and_request();
    ASSERT_TRUE(run.wait_until([&] { return !run.deliveries.empty(); }));
    const std::size_t delivered = run.deliveries.size();
    // Marks where the last check starts, so that readiness signals from before the failures do not
    // count.
    const std::size_t readies = run.readies.size();
    // The wait lies inside the capture so that both the first and the closing log line fall into
    // it. A failed ASSERT in the lambda leaves only the lambda, and the checks below still run.
    const QString log = capture_stderr([&] {
        *failures = 3;
        // Three failed steps in a row, each resumed by the loop itself, then deliveries again.
        ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() > delivered + 3; }));
    });
    EXPECT_EQ(*failures, 0);
    // An ASSERT, because the first element is read next.
    ASSERT_EQ(run.errors.size(), 3u);
    EXPECT_TRUE(run.errors[0].contains(QStringLiteral("XcallNoDeviceError")))
        << run.errors[0].toStdString();
    EXPECT_EQ(run.error_sources, std::vector<QString>(3, QStringLiteral("ref")));
    EXPECT_EQ(log.count(QStringLiteral("Measuring stopped by an unexpected error: ")), 1)
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Measuring goes on after 3 failed steps")), 1)
        << log.toStdString();
    // The error itself comes over, and its frames are resolved here, not in the worker.
    ASSERT_EQ(run.raised.size(), 3u);
    const QString trace = app::resolved_trace(run.raised[0]);
    EXPECT_TRUE(trace.contains(QStringLiteral("NoDeviceSwitch::trigger_measurement")))
        << trace.toStdString();
    // Not a lost device: no reconnection, so never "not ready".
    EXPECT_EQ(
        std::count(run.readies.begin() + static_cast<long>(readies), run.readies.end(), false), 0);
}

// The device calls that matter for the settings and the error paths, in the order the worker
// thread made them, as "name.operation".
class Journal {
  public:
    void note(const std::string& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
    }
    // Returns a copy made under the lock, so that a test can go through it while the worker adds
    // entries.
    std::vector<std::string> entries() {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

// A simulated measurer that notes its calls and can fail its opening or calibration once.
class RecordingMeasurer : public core::IVMeasurerVirtual {
  public:
    RecordingMeasurer(std::shared_ptr<Journal> journal, std::shared_ptr<core::MeasurerClock> clock,
                      const std::string& fail_once)
        : IVMeasurerVirtual("", "", false, std::move(clock)),
          journal_(std::move(journal)),
          fail_once_(fail_once) {}
    void open_device() override {
        note("open");
        IVMeasurerVirtual::open_device();
    }
    std::optional<int> calibrate() override {
        note("calibrate");
        return IVMeasurerVirtual::calibrate();
    }
    // The frequency is part of the noted operation, as in "set_settings 1000". A fail_once of
    // plain "set_settings" would therefore not match.
    void set_settings(const core::MeasurementSettings& settings) override {
        note("set_settings " + std::to_string(static_cast<int>(settings.probe_signal_frequency)));
        IVMeasurerVirtual::set_settings(settings);
    }
    bool reconnect() override {
        note("reconnect");
        return IVMeasurerVirtual::reconnect();
    }

  private:
    // The entry is written before the throw, so a failed call is in the journal too, and the
    // overrides call this first, so a failing operation does not reach the simulation. The
    // measurer must already have its name when it is opened, or the entries would lack "ref" or
    // "test".
    void note(const std::string& operation) {
        journal_->note(name() + "." + operation);
        if (operation == fail_once_) {
            // Cleared before the throw, so that the same operation succeeds when the worker
            // repeats it.
            fail_once_.clear();
            // This kind of error makes the worker reconnect, unlike the XcallNoDeviceError above,
            // which only ends the step.
            throw RuntimeError("lost");
        }
    }
    std::shared_ptr<Journal> journal_;
    std::string fail_once_;
};

// Each measurer made by the factory gets its own copy of fail_once, so with two channels each
// would fail once.
app::MeasuringEnvironment recording(const std::shared_ptr<Journal>& journal,
                                    const std::string& fail_once = {}) {
    app::MeasuringEnvironment environment = manual_time();
    environment.make_virtual = [journal, fail_once, clock = environment.clock] {
        return std::make_unique<RecordingMeasurer>(journal, clock, fail_once);
    };
    return environment;
}

TEST(WorkerVirtual, SettingsGoIntoForceOnlyWhenAModeChanges) {
    // Lives outside the block below, whose end destroys the run, so the final entries are read
    // when no more calls can be added.
    auto journal = std::make_shared<Journal>();
    {
        WorkerRun run(make_worker("virtual", "virtual", recording(journal)));
        // Opening puts the measurer's own defaults (100 Hz) into force.
        const std::vector<std::string> opened = {"ref.open", "ref.set_settings 100", "test.open",
                                                 "test.set_settings 100"};
        // Checked before the start: the devices are opened while the worker is constructed.
        EXPECT_EQ(journal->entries(), opened);
        run.start_and_request();
        ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= 3; }));
        // The mode in force again: nothing to transfer.
        run.call([](OscilloscopeMeasurer& w) { w.set_voltage(Voltage::VOLTAGE_5V); });
        ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= 5; }));
        run.call([](OscilloscopeMeasurer& w) { w.set_frequency(Frequency::FREQUENCY_10KHZ); });
        // Three deliveries in the new mode, so that a transfer repeated at each step would show up
        // in the journal.
        ASSERT_TRUE(run.wait_until([&] {
            return std::count_if(run.deliveries.begin(), run.deliveries.end(), [](const auto& d) {
                       return d.frequency == Frequency::FREQUENCY_10KHZ;
                   }) >= 3;
        }));
        run.stop_requesting();
    }
    // After the opening come one calibration per channel, one transfer of the chosen 1 kHz and one
    // of 10 kHz. The repeated 5 V leaves no entry, and neither do the steps in between.
    EXPECT_EQ(journal->entries(),
              (std::vector<std::string>{"ref.open", "ref.set_settings 100", "test.open",
                                        "test.set_settings 100", "ref.calibrate", "test.calibrate",
                                        "ref.set_settings 1000", "test.set_settings 1000",
                                        "ref.set_settings 10000", "test.set_settings 10000"}));
}

// A device error of opening at construction or of the calibration at start stays pending: the
// first step measures but delivers nothing, the reconnection puts the settings into force again
// and the loop delivers from then on.
TEST(WorkerVirtual, AnEarlyDeviceErrorTakesEffectAtTheEndOfTheFirstStep) {
    for (const std::string failing : {"open", "calibrate"}) {
        SCOPED_TRACE(failing);
        auto journal = std::make_shared<Journal>();
        std::vector<bool> readies;
        std::vector<std::string> order;
        {
            WorkerRun run(make_worker("virtual", "", recording(journal, failing)));
            run.start_and_request();
            ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= 2; }));
            run.stop_requesting();
            // Copied out because the run ends with this block.
            readies = run.readies;
            order = run.order;
        }
        // The comparison below takes the first three elements and would run past the end of a
        // shorter list.
        ASSERT_GE(readies.size(), 3u);
        EXPECT_EQ(std::vector<bool>(readies.begin(), readies.begin() + 3),
                  (std::vector<bool>{false, true, true}));
        EXPECT_EQ(order.at(6), "curves");
        const std::vector<std::string> entries = journal->entries();
        const auto reconnect = std::find(entries.begin(), entries.end(), "ref.reconnect");
        ASSERT_NE(reconnect, entries.end());
        EXPECT_EQ(std::count(entries.begin(), entries.end(), "ref.reconnect"), 1);
        // Counts from the reconnection on, so that a transfer made before it cannot pass for the
        // one that has to follow.
        EXPECT_EQ(std::count(reconnect, entries.end(), "ref.set_settings 1000"), 1);
    }
}

TEST(WorkerVirtual, RandomlyFailingChannelsAlwaysRecover) {
    app::MeasuringEnvironment environment = manual_time();
    environment.retry_delay = std::chrono::milliseconds(1);
    environment.make_virtual = [clock = environment.clock] {
        auto measurer = std::make_unique<core::IVMeasurerVirtualBad>("", "", true, 0.0, clock);
        measurer->set_fail_chance(0.2);
        return measurer;
    };
    auto worker = make_worker("virtual", "virtual", std::move(environment));
    WorkerRun run(std::move(worker));
    run.start_and_request();
    // The failures are random, so the wait asks for both 50 deliveries and 5 "not ready" signals.
    // Deliveries alone could be reached with hardly any recovery having been tried.
    ASSERT_TRUE(run.wait_until([&] {
        return run.deliveries.size() >= 50 &&
               std::count(run.readies.begin(), run.readies.end(), false) >= 5;
    }));
    run.stop_requesting();
    for (const Delivery& delivery : run.deliveries) {
        // A pair from a failed step would carry the zeroed slots.
        ASSERT_EQ(delivery.reference.voltages.size(), 100u);
        ASSERT_EQ(delivery.test.voltages.size(), 100u);
    }
    // These failures are answered by reconnecting, so none may arrive as an unexpected error.
    EXPECT_TRUE(run.errors.empty());
    EXPECT_TRUE(status_signals_paired(run.order));
}

}  // namespace
}  // namespace tarvel::test
