#pragma once

// The time source of the measurers: when a measurement is ready, and the pause between
// readiness polls. Measurers use the steady clock unless handed another (tests hand a manual
// clock, so that waits of seconds take no time).

#include <memory>

namespace tarvel::core {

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
