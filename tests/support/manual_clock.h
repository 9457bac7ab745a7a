#pragma once

// A clock the test moves by hand; sleeping moves it at once.

#include <vector>

#include "core/ivmeasurer/measurer_clock.h"

namespace tarvel::test {

class ManualClock : public core::MeasurerClock {
  public:
    double now() override { return time; }
    void sleep_for(double seconds) override {
        sleeps.push_back(seconds);
        time += seconds;
    }

    double time = 1000.0;
    std::vector<double> sleeps;
};

}  // namespace tarvel::test
