// Cost of a curve's post-processing and of one simulated measurement.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/ivmeasurer/curve_processing.h"
#include "core/ivmeasurer/iv_measurer_virtual.h"
#include "tests/support/sine_curve.h"

namespace {

using tarvel::core::IVCurve;
using tarvel::test::sine_curve;

void interpolate(benchmark::State& state) {
    const IVCurve curve = sine_curve(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvel::core::interpolate_curve(curve, 100));
    }
}
BENCHMARK(interpolate)->Arg(100)->Arg(20);

void smooth(benchmark::State& state) {
    const IVCurve original = sine_curve(static_cast<int>(state.range(0)));
    IVCurve curve = original;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvel::core::smooth_curve(curve, 5));
    }
}
BENCHMARK(smooth)->Arg(100)->Arg(20);

// A clock that has always moved a second on, so that no measurement is waited for.
class RunningClock : public tarvel::core::MeasurerClock {
  public:
    // Each reading adds a second before it is returned, so the first call gives 1.0 and the next
    // 2.0.
    double now() override { return time_ += 1.0; }
    // Returning at once keeps waits inside the measurer out of the timings; only now() moves the
    // time on.
    void sleep_for(double) override {}

  private:
    double time_ = 0;
};

void simulated_measurement(benchmark::State& state) {
    tarvel::core::IVMeasurerVirtual measurer({}, {}, false, std::make_shared<RunningClock>());
    // The first setting is 100 times the last, so a period of the probe signal holds 100 points at
    // either argument: 10000 against 100, and 10000000 against 100000.
    measurer.set_settings(tarvel::core::MeasurementSettings(
        100.0 * static_cast<double>(state.range(0)), 4750, 5, static_cast<double>(state.range(0))));
    for (auto _ : state) {
        measurer.trigger_measurement();
        // Asked once, with no polling loop: this relies on the clock's one-second steps, long
        // beside a 0.01 s period at 100 Hz.
        benchmark::DoNotOptimize(measurer.measurement_is_ready());
        benchmark::DoNotOptimize(measurer.get_last_iv_curve());
    }
}
BENCHMARK(simulated_measurement)->Arg(100)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
