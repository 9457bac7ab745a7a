#include "core/ivmeasurer/measurer_clock.h"

#include <chrono>
#include <thread>

namespace tarvel::core {
namespace {

// Monotonic rather than wall-clock time, so that a clock change cannot stall a measurement.
class SteadyClock : public MeasurerClock {
  public:
    double now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleep_for(double seconds) override {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
};

}  // namespace

std::shared_ptr<MeasurerClock> steady_measurer_clock() {
    static const std::shared_ptr<MeasurerClock> clock = std::make_shared<SteadyClock>();
    return clock;
}

}  // namespace tarvel::core
