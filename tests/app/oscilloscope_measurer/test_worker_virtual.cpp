#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <atomic>
#include <memory>

#include "core/ivmeasurer/iv_measurer_virtual.h"
#include "core/ivmeasurer/iv_measurer_virtual_bad.h"
#include "core/xcall/xcall_errors.h"
#include "tests/app/oscilloscope_measurer/worker_harness.h"

namespace tarvel::test {
namespace {

using app::Current;
using app::Frequency;
using app::OscilloscopeMeasurer;
using app::Voltage;

// Simulated channels on a manual clock, so that no step waits in real time.
app::MeasuringEnvironment manual_time() {
    app::MeasuringEnvironment environment;
    environment.clock = std::make_shared<ManualClock>();
    environment.resume_delay = std::chrono::milliseconds(20);
    return environment;
}

std::unique_ptr<OscilloscopeMeasurer> make_worker(const QString& a, const QString& b,
                                                  app::MeasuringEnvironment environment,
                                                  Frequency frequency = Frequency::FREQUENCY_1KHZ) {
    return std::make_unique<OscilloscopeMeasurer>(a, b, frequency, Voltage::VOLTAGE_5V,
                                                  Current::CURRENT_2_5MA, nullptr,
                                                  std::move(environment));
}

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

    WorkerRun run(std::move(worker));
    run.start_and_request();
    ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= 5; }));
    for (const Delivery& delivery : run.deliveries) {
        ASSERT_EQ(delivery.reference.voltages.size(), 100u);
        ASSERT_EQ(delivery.test.voltages.size(), 100u);
        // 5 V over 1000 or 100 ohms behind 4750 ohms: about 0.87 V and 0.10 V amplitude.
        EXPECT_GT(mean_abs_voltage(delivery.reference), 0.4);
        EXPECT_LT(mean_abs_voltage(delivery.test), 0.25);
        EXPECT_EQ(delivery.frequency, Frequency::FREQUENCY_1KHZ);
    }
    EXPECT_EQ(run.readies.front(), true);
    EXPECT_TRUE(status_signals_paired(run.order));
}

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
        EXPECT_TRUE(delivery.test.is_empty());
    }
}

TEST(WorkerVirtual, NoUsablePathMeansNoDevices) {
    auto worker = make_worker("", "nonsense", manual_time());
    EXPECT_TRUE(worker->measurement_system().measurers().empty());
    WorkerRun run(std::move(worker));
    run.start_and_request();
    ASSERT_TRUE(run.wait_until([&] { return run.readies.size() >= 3; }));
    run.stop_requesting();
    EXPECT_TRUE(run.deliveries.empty());
    for (bool ready : run.readies) {
        EXPECT_FALSE(ready);
    }
    for (const Status& status : run.statuses) {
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
    const std::size_t frozen_from = run.deliveries.size() - 1;
    const app::CurveSlot frozen = run.deliveries[frozen_from].reference;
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
    EXPECT_EQ(changed.reference, frozen);
    EXPECT_NE(changed.test, run.deliveries[frozen_from].test);
}

TEST(WorkerVirtual, BothFrozenDeliversTheKeptCurvesWithoutMeasuring) {
    WorkerRun run(make_worker("virtual", "virtual", manual_time()));
    run.start_and_request();
    ASSERT_TRUE(run.wait_until([&] { return !run.deliveries.empty(); }));
    run.call([](OscilloscopeMeasurer& w) {
        w.set_freeze_reference_curve(true);
        w.set_freeze_test_curve(true);
    });
    ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() >= 5; }));
    const Delivery& last = run.deliveries.back();
    EXPECT_EQ(last.reference, run.deliveries[run.deliveries.size() - 2].reference);
    EXPECT_EQ(last.test, run.deliveries[run.deliveries.size() - 2].test);
}

// A simulated measurer whose device library answers "no device" while told to.
class NoDeviceSwitch : public core::IVMeasurerVirtual {
  public:
    NoDeviceSwitch(std::shared_ptr<std::atomic<int>> failures,
                   std::shared_ptr<core::MeasurerClock> clock)
        : IVMeasurerVirtual("", "", false, std::move(clock)), failures_(std::move(failures)) {}
    void trigger_measurement() override {
        if (*failures_ > 0) {
            --*failures_;
            throw core::XcallNoDeviceError();
        }
        IVMeasurerVirtual::trigger_measurement();
    }

  private:
    std::shared_ptr<std::atomic<int>> failures_;
};

TEST(WorkerVirtual, AnErrorOutsideTheGuardsKindsEndsTheStepAndIsReportedOnce) {
    auto failures = std::make_shared<std::atomic<int>>(0);
    app::MeasuringEnvironment environment = manual_time();
    environment.make_virtual = [failures, clock = environment.clock] {
        return std::make_unique<NoDeviceSwitch>(failures, clock);
    };
    WorkerRun run(make_worker("virtual", "", std::move(environment)));
    run.start_and_request();
    ASSERT_TRUE(run.wait_until([&] { return !run.deliveries.empty(); }));
    const std::size_t delivered = run.deliveries.size();
    const std::size_t readies = run.readies.size();
    *failures = 3;
    // Three failed steps in a row, each resumed by the loop itself, then deliveries again.
    ASSERT_TRUE(run.wait_until([&] { return run.deliveries.size() > delivered + 3; }));
    EXPECT_EQ(*failures, 0);
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_TRUE(run.errors[0].contains(QStringLiteral("XcallNoDeviceError")))
        << run.errors[0].toStdString();
    // Not a lost device: no reconnection, so never "not ready".
    EXPECT_EQ(
        std::count(run.readies.begin() + static_cast<long>(readies), run.readies.end(), false), 0);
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
    EXPECT_TRUE(run.errors.empty());
    EXPECT_TRUE(status_signals_paired(run.order));
}

}  // namespace
}  // namespace tarvel::test
