// The live loop at each frequency mode: the worker in its own thread with two simulated
// channels, driven like the application drives it (the next request as soon as a pair
// arrives). Reports delivered pairs per second, the ratio to the loop's design limit
// (readiness polled every 50 ms, channels measured one after the other) and CPU time per pair.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "app/oscilloscope/measurer_thread.h"
#include "app/oscilloscope/oscilloscope_measurer.h"
#include "core/program_dir.h"

namespace {

using tarvel::app::Frequency;
using tarvel::app::OscilloscopeMeasurer;

constexpr int POLL_MS = 50;

// Pairs per second the design allows: each channel waits whole polls until its two probe
// periods have passed, at least one poll.
double design_pairs_per_second(Frequency frequency) {
    const int probe_hz =
        tarvel::app::FREQUENCY_TO_MEASURER_SETTINGS.at(frequency).probe_signal_frequency;
    const int measurement_ms = 2000 / probe_hz;
    const int polls = std::max(1, (measurement_ms + POLL_MS - 1) / POLL_MS);
    return 1.0 / (2.0 * polls * POLL_MS / 1000.0);
}

// Pairs to time after the first one, about 3 s of running at each mode.
int pairs_to_time(Frequency frequency) {
    return std::max(4, static_cast<int>(3.0 * design_pairs_per_second(frequency) + 0.5));
}

double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_LiveLoop(benchmark::State& state) {
    const auto frequency = static_cast<Frequency>(state.range(0));
    const int timed_pairs = pairs_to_time(frequency);
    for (auto _ : state) {
        tarvel::app::MeasurerThread thread(std::make_unique<OscilloscopeMeasurer>(
            QStringLiteral("virtual"), QStringLiteral("virtual"), frequency));
        OscilloscopeMeasurer* worker = thread.worker();

        QEventLoop loop;
        int delivered = 0;
        std::chrono::steady_clock::time_point first;
        double first_cpu = 0;
        QObject receiver;
        QObject::connect(worker, &OscilloscopeMeasurer::curves_ready, &receiver, [&] {
            ++delivered;
            if (delivered == 1) {
                first = std::chrono::steady_clock::now();
                first_cpu = process_cpu_seconds();
            }
            if (delivered > timed_pairs) {
                loop.quit();
                return;
            }
            QMetaObject::invokeMethod(worker, &OscilloscopeMeasurer::async_measure,
                                      Qt::QueuedConnection);
        });
        thread.start();
        QMetaObject::invokeMethod(worker, &OscilloscopeMeasurer::async_measure,
                                  Qt::QueuedConnection);
        loop.exec();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
        const double cpu = process_cpu_seconds() - first_cpu;
        thread.stop();

        state.SetIterationTime(seconds);
        state.SetLabel(
            std::to_string(
                tarvel::app::FREQUENCY_TO_MEASURER_SETTINGS.at(frequency).probe_signal_frequency) +
            " Hz");
        const double rate = timed_pairs / seconds;
        const double ratio = rate / design_pairs_per_second(frequency);
        state.counters["pairs_per_s"] = rate;
        state.counters["design_pairs_per_s"] = design_pairs_per_second(frequency);
        state.counters["ratio"] = ratio;
        state.counters["cpu_ms_per_pair"] = cpu * 1000.0 / timed_pairs;
        if (ratio < 0.95) {
            state.SkipWithError("below 0.95 of the design limit");
        }
    }
}

BENCHMARK(BM_LiveLoop)
    ->ArgName("frequency_mode")
    ->DenseRange(0, 5)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tarvel::core::set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
