#pragma once

// The wait for a started measurement, shared by every loop that polls a device for it. It has
// two ways out besides readiness: a stop flag that another thread may set at any time, seen
// before every poll, and a time-out derived from the settings, after which the device counts
// as lost (a RuntimeError, so that the measuring worker reconnects it).

#include <atomic>
#include <functional>
#include <string>

#include "core/elements/measurement_settings.h"
#include "core/ivmeasurer/measurer_clock.h"
#include "core/ivmeasurer/readiness_pace.h"

namespace tarvel::core {

// The longest precharge a measurement may ask for, in seconds: far more than charging any
// component a probe can reach needs, and short enough that a wait for it stays bounded.
constexpr double MAX_PRECHARGE_DELAY = 60.0;

struct ReadinessWait {
    MeasurerClock& clock;
    PollSchedule schedule;
    double timeout;  // seconds from the start until the device counts as lost
    const std::atomic<bool>* stop = nullptr;
};

// Seconds a measurement with these settings may take before its device counts as lost: well
// above the precharge plus the probe periods a device samples.
double readiness_timeout(const MeasurementSettings& settings);

// Sleeps the schedule's first delay on the clock, then polls ready() until it gives true,
// sleeping the poll interval between polls. The stop flag is seen before every poll and at
// least every READINESS_POLL_INTERVAL of the first delay. False when the stop flag was set;
// RuntimeError
// "<device> is not ready after N s" at the time-out.
bool wait_until_ready(const std::function<bool()>& ready, const ReadinessWait& wait,
                      const std::string& device);

}  // namespace tarvel::core
