#pragma once

// The time source of the measurers: when a measurement is ready, and the pause between
// readiness polls. Measurers use the steady clock unless handed another (tests hand a manual
// clock, so that waits of seconds take no time).

#include <chrono>
#include <memory>

namespace tarvel::core {

// The pause between two questions to a measurer whether its measurement is ready.
inline constexpr std::chrono::milliseconds READINESS_POLL_INTERVAL{50};
inline constexpr double READINESS_POLL_SECONDS =
    std::chrono::duration<double>(READINESS_POLL_INTERVAL).count();

class MeasurerClock {
  public:
    virtual ~MeasurerClock() = default;
    // Seconds from an arbitrary fixed origin; never goes back.
    virtual double now() = 0;
    virtual void sleep_for(double seconds) = 0;
};

// The monotonic system clock, shared by every measurer that is handed no other.
std::shared_ptr<MeasurerClock> steady_measurer_clock();

}  // namespace tarvel::core
