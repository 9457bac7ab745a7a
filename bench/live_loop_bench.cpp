// The live loop at each frequency mode, at the device makers' pace (readiness polled every
// 50 ms) and device-paced (--poll-ms 2, a step at most every frame of a 60 Hz screen): the
// worker in its own thread with two simulated channels, driven like the application drives
// it (the next request as soon as a pair arrives). Reports delivered pairs per second, the
// ratio to the loop's design limit (channels measured one after the other) and CPU time per
// pair; and how soon a stop ends a step that waits for a device that never gets ready.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "app/oscilloscope/measurer_thread.h"
#include "app/oscilloscope/oscilloscope_measurer.h"
#include "core/program_dir.h"

namespace {

using tarvel::app::OscilloscopeMeasurer;
using tarvel::appcore::Frequency;

constexpr int POLL_MS = 50;
constexpr int DEVICE_PACED_POLL_MS = 2;
constexpr std::chrono::microseconds SCREEN_FRAME{16666};

// Pairs per second the design allows. At the makers' pace each channel waits whole polls
// until its two probe periods have passed, at least one poll; device-paced, each channel
// takes its two probe periods, and the pairs no more than the screen's 60 a second.
double design_pairs_per_second(Frequency frequency, int poll_ms) {
    const int probe_hz =
        tarvel::appcore::FREQUENCY_TO_MEASURER_SETTINGS.at(frequency).probe_signal_frequency;
    const double measurement_ms = 2000.0 / probe_hz;
    if (poll_ms < POLL_MS) {
        return std::min(1000.0 / (2.0 * measurement_ms),
                        1.0 / std::chrono::duration<double>(SCREEN_FRAME).count());
    }
    const int polls = std::max(1, static_cast<int>(std::ceil(measurement_ms / POLL_MS)));
    return 1.0 / (2.0 * polls * POLL_MS / 1000.0);
}

// Pairs to time after the first one, about 3 s of running at each mode.
int pairs_to_time(Frequency frequency, int poll_ms) {
    return std::max(4, static_cast<int>(3.0 * design_pairs_per_second(frequency, poll_ms) + 0.5));
}

tarvel::app::MeasuringEnvironment environment_of(int poll_ms) {
    tarvel::app::MeasuringEnvironment environment;
    environment.pace = tarvel::core::ReadinessPace(std::chrono::milliseconds(poll_ms));
    if (environment.pace.device_paced()) {
        environment.step_interval = SCREEN_FRAME;
    }
    return environment;
}

void write_file(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        std::abort();
    }
}

double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_LiveLoop(benchmark::State& state) {
    const auto frequency = static_cast<Frequency>(state.range(0));
    const int poll_ms = static_cast<int>(state.range(1));
    const int timed_pairs = pairs_to_time(frequency, poll_ms);
    const double design = design_pairs_per_second(frequency, poll_ms);
    // The device-paced loop's goal; the makers' pace is expected to reach its limit.
    const double least_ratio = poll_ms < POLL_MS ? 0.8 : 0.95;
    for (auto _ : state) {
        tarvel::app::MeasurerThread thread(std::make_unique<OscilloscopeMeasurer>(
            QStringLiteral("virtual"), QStringLiteral("virtual"), frequency,
            tarvel::appcore::Voltage::VOLTAGE_5V, tarvel::appcore::Current::CURRENT_2_5MA, nullptr,
            environment_of(poll_ms)));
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
        state.SetLabel(std::to_string(tarvel::appcore::FREQUENCY_TO_MEASURER_SETTINGS.at(frequency)
                                          .probe_signal_frequency) +
                       " Hz");
        const double rate = timed_pairs / seconds;
        const double ratio = rate / design;
        state.counters["pairs_per_s"] = rate;
        state.counters["design_pairs_per_s"] = design;
        state.counters["ratio"] = ratio;
        state.counters["cpu_ms_per_pair"] = cpu * 1000.0 / timed_pairs;
        state.counters["cpu_percent"] = 100.0 * cpu / seconds;
        if (ratio < least_ratio) {
            state.SkipWithError("below the design limit's share");
        }
    }
}

// A stop while the step waits for a device that never gets ready: the time from stop() to the
// end of the measurer thread, against the readiness poll interval the stop is seen within.
void BM_StopWhileWaitingForANeverReadyDevice(benchmark::State& state) {
    QTemporaryDir dir;
    const QString saved_dir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    write_file(dir.filePath(QStringLiteral("cur.ini")),
               "[Global]\nName = RAVO10\n\n[01.00.02]\nrelease = 1.0.0-1.0.99\n");
    write_file(dir.filePath(QStringLiteral("devices.json")),
               R"({"devices": {"com:///dev/ttyACM0": {"product_name": "RAVO10",
                   "controller_name": "RAVO10", "firmware_version": [1, 0, 12],
                   "never_ready": true}}})");
    qputenv("TARVEL_RAVO10_DEVICES", dir.filePath(QStringLiteral("devices.json")).toLocal8Bit());
    const tarvel::app::MeasuringEnvironment environment;
    constexpr int STOPS = 10;
    for (auto _ : state) {
        double total = 0;
        double longest = 0;
        for (int i = 0; i < STOPS; ++i) {
            tarvel::app::MeasurerThread thread(std::make_unique<OscilloscopeMeasurer>(
                QStringLiteral("com:///dev/ttyACM0"), QString(), Frequency::FREQUENCY_100HZ,
                tarvel::appcore::Voltage::VOLTAGE_5V, tarvel::appcore::Current::CURRENT_2_5MA,
                nullptr, environment));
            thread.start();
            QMetaObject::invokeMethod(thread.worker(), &OscilloscopeMeasurer::async_measure,
                                      Qt::QueuedConnection);
            // Inside the step's wait of 2.1 s, at a different point of the poll each time.
            QThread::msleep(static_cast<unsigned long>(500 + i * POLL_MS / STOPS));
            const auto asked = std::chrono::steady_clock::now();
            if (!thread.stop(std::chrono::seconds(10))) {
                state.SkipWithError("the measurer thread did not end");
            }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked)
                    .count();
            total += ms;
            longest = std::max(longest, ms);
        }
        state.SetIterationTime(total / 1000.0);
        state.counters["stops"] = STOPS;
        state.counters["mean_stop_ms"] = total / STOPS;
        state.counters["longest_stop_ms"] = longest;
        state.counters["poll_ms"] = static_cast<double>(environment.pace.interval().count());
    }
    qunsetenv("TARVEL_RAVO10_DEVICES");
    QDir::setCurrent(saved_dir);
}

BENCHMARK(BM_StopWhileWaitingForANeverReadyDevice)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LiveLoop)
    ->ArgNames({"frequency_mode", "poll_ms"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {POLL_MS, DEVICE_PACED_POLL_MS}})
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
