/*
 * Tests when a measurer asks its device whether a curve is ready. A pace turns the device's
 * expected time and minimum interval into a schedule, and the wait carries it out by sleeping and
 * polling. A manual clock records the sleeps, so the tests compare exact sequences without real
 * delays. The last test runs both parts through a simulated measurer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/ivmeasurer/iv_measurer_virtual.h"
#include "core/ivmeasurer/readiness_wait.h"
#include "tests/support/manual_clock.h"

namespace tarvel::core {
namespace {

using std::chrono::milliseconds;

TEST(ReadinessPace, SchedulesByThePaceTheDevicesTimeAndItsOwnInterval) {
    struct Case {
        const char* what;
        int pace_ms;
        std::optional<double> expected_ready;
        double min_interval;
        PollSchedule schedule;
    };
    // A pace of 50 ms ignores the expected time and polls at once; shorter paces wait for it if it
    // is known. The interval is the longer of the pace and the device's minimum, so 2 ms against
    // 0.05 s gives 0.05.
    const std::vector<Case> cases = {
        {"the makers' pace asks at once", 50, 0.02, 0.0, {0.0, 0.05}},
        {"device-paced: first at the device's time", 2, 0.02, 0.0, {0.02, 0.002}},
        {"a device that cannot tell is asked at once", 2, std::nullopt, 0.0, {0.0, 0.002}},
        {"a network device keeps its own interval", 2, 0.062, 0.05, {0.062, 0.05}},
        {"one millisecond", 1, 2.002, 0.0, {2.002, 0.001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PollSchedule schedule =
            ReadinessPace(milliseconds(c.pace_ms)).schedule(c.expected_ready, c.min_interval);
        EXPECT_DOUBLE_EQ(schedule.first_poll_delay, c.schedule.first_poll_delay);
        EXPECT_DOUBLE_EQ(schedule.poll_interval, c.schedule.poll_interval);
    }
    EXPECT_FALSE(ReadinessPace().device_paced());
    // 49 ms is just below the makers' 50 ms, which is where device pacing begins.
    EXPECT_TRUE(ReadinessPace(milliseconds(49)).device_paced());
    EXPECT_THROW(ReadinessPace(milliseconds(0)), ValueError);
    // Two probe periods after the precharge.
    EXPECT_DOUBLE_EQ(measurement_seconds(1000, 0.0), 0.002);
    EXPECT_DOUBLE_EQ(measurement_seconds(100, 0.25), 0.27);
}

TEST(ReadinessWait, SleepsTheFirstDelayInStepsThenPollsAtTheInterval) {
    test::ManualClock clock;
    int polls = 0;
    // 0.12 s is slept as 0.05 + 0.05 + 0.02. Polls one and two fail and each is followed by 0.002
    // s, and the third succeeds: five sleeps in all.
    const ReadinessWait wait{clock, {0.12, 0.002}, 10.0};
    EXPECT_TRUE(wait_until_ready([&] { return ++polls == 3; }, wait, "ref"));
    EXPECT_EQ(polls, 3);
    ASSERT_EQ(clock.sleeps.size(), 5u);
    // A stop is seen between steps no longer than the makers' interval.
    EXPECT_DOUBLE_EQ(clock.sleeps[0], 0.05);
    EXPECT_DOUBLE_EQ(clock.sleeps[1], 0.05);
    // The last step is what remains after subtraction, so it may carry a rounding error.
    EXPECT_NEAR(clock.sleeps[2], 0.02, 1e-12);
    EXPECT_EQ(std::vector<double>(clock.sleeps.begin() + 3, clock.sleeps.end()),
              (std::vector<double>{0.002, 0.002}));
}

// Sets the stop flag while it sleeps, as another thread would.
class StoppingClock : public test::ManualClock {
  public:
    // The sleep is recorded before the flag is set, so the wait sees the stop only after a
    // complete step.
    void sleep_for(double seconds) override {
        ManualClock::sleep_for(seconds);
        stop = true;
    }
    std::atomic<bool> stop{false};
};

TEST(ReadinessWait, AStopDuringTheFirstDelayEndsTheWaitWithoutAPoll) {
    StoppingClock clock;
    int polls = 0;
    const ReadinessWait wait{clock, {2.0, 0.002}, 30.0, &clock.stop};
    // The condition would be true at its first call, so a false result with no polls shows that
    // the stop ended the wait.
    EXPECT_FALSE(wait_until_ready([&] { return ++polls > 0; }, wait, "ref"));
    EXPECT_EQ(polls, 0);
    EXPECT_EQ(clock.sleeps, (std::vector<double>{0.05}));
}

TEST(ReadinessPace, ADevicePacedMeasurementTakesTheDevicesTimeNotAWholePoll) {
    // The simulation counts as ready only once its time has passed, so the poll at that time
    // is answered "not yet" and the next one, an interval later, "ready".
    struct Case {
        const char* what;
        int pace_ms;
        std::vector<double> sleeps;
    };
    const std::vector<Case> cases = {
        {"the makers' pace", 50, {0.05}},
        {"device-paced", 2, {0.02, 0.002}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The simulation and the wait share this clock, so the recorded sleeps are also what moves
        // the simulated measurement forward.
        auto clock = std::make_shared<test::ManualClock>();
        IVMeasurerVirtual measurer("", "", false, clock);
        measurer.set_readiness_pace(ReadinessPace(milliseconds(c.pace_ms)));
        EXPECT_EQ(measurer.measure_iv_curve().voltages.size(), 100u);
        EXPECT_EQ(clock->sleeps, c.sleeps);
    }
}

}  // namespace
}  // namespace tarvel::core
