/*
 * Turns a poll interval and the time a device is expected to need into the two waits of a
 * readiness loop, in seconds.
 */
#include "core/ivmeasurer/readiness_pace.h"

#include <algorithm>

#include "core/errors.h"

namespace tarvel::core {

double measurement_seconds(double probe_signal_frequency, double precharge_delay) {
    return 2.0 / probe_signal_frequency + precharge_delay;
}

ReadinessPace::ReadinessPace(std::chrono::milliseconds interval) : interval_(interval) {
    if (interval_.count() <= 0) {
        throw ValueError("A readiness poll interval must be positive, not " +
                         std::to_string(interval_.count()) + " ms");
    }
}

PollSchedule ReadinessPace::schedule(std::optional<double> expected_ready,
                                     double min_interval) const {
    const double interval = std::chrono::duration<double>(interval_).count();
    if (!device_paced()) {
        return {0.0, interval};
    }
    // A 10 ms interval, 1.002 s expected and a min_interval of 0.02 give {1.002, 0.02}; without an
    // expected time the first poll comes at once.
    return {std::max(0.0, expected_ready.value_or(0.0)), std::max(interval, min_interval)};
}

}  // namespace tarvel::core
