#pragma once

// How often a loop asks a started measurement whether it is ready. At the device makers' pace
// (50 ms, the default) the first question comes at once and the next every 50 ms. A shorter
// interval makes the loop device-paced: the first question comes when the device should be
// ready by its settings, and then every interval, never more often than the measurer takes.

#include <chrono>
#include <optional>

#include "core/ivmeasurer/measurer_clock.h"

namespace tarvel::core {

// Seconds a device takes for one curve: two probe periods after the precharge.
double measurement_seconds(double probe_signal_frequency, double precharge_delay);

// The waits of one readiness loop, in seconds.
struct PollSchedule {
    double first_poll_delay = 0.0;  // from the trigger to the first poll
    double poll_interval = READINESS_POLL_SECONDS;
};

class ReadinessPace {
  public:
    // The intervals the command line offers, in milliseconds.
    static constexpr int MIN_INTERVAL_MS = 1;
    static constexpr int MAX_INTERVAL_MS = static_cast<int>(READINESS_POLL_INTERVAL.count());

    // The device makers' pace.
    ReadinessPace() : ReadinessPace(READINESS_POLL_INTERVAL) {}
    // ValueError for an interval that is not positive.
    explicit ReadinessPace(std::chrono::milliseconds interval);

    std::chrono::milliseconds interval() const { return interval_; }
    bool device_paced() const { return interval_ < READINESS_POLL_INTERVAL; }

    // The schedule for a measurer that expects its device ready that many seconds after a
    // trigger (absent: it cannot tell) and takes polls no closer than min_interval seconds.
    PollSchedule schedule(std::optional<double> expected_ready, double min_interval) const;

  private:
    std::chrono::milliseconds interval_;
};

}  // namespace tarvel::core
