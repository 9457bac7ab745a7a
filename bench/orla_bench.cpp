// One curve of the Orla measurer through the stand-in library and the device simulator on the
// loopback interface, and one settings search on the simulated capacitor.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

#include "core/filemanager/json_file.h"
#include "core/ivmeasurer/orla/iv_measurer_orla.h"
#include "core/measurementmanager/searcher.h"
#include "core/product/tarvel_product.h"
#include "core/program_dir.h"

namespace {

using tarvel::core::IVMeasurerOrla;

// The simulator on a free loopback port, for the whole run.
class Simulator {
  public:
    // Port 0 lets the system choose a free port, so the number is known only from what the
    // simulator prints. The constructor blocks until a whole line has arrived, or until 10 s pass
    // without output.
    Simulator() {
        process_.start(QStringLiteral(TARVEL_BUILD_ROOT "/platform/orla/orla-device-sim"),
                       {QStringLiteral("--port"), QStringLiteral("0")});
        QString line;
        // One read may bring just part of the line, so the pieces are joined until the line end is
        // there.
        while (!line.endsWith(QLatin1Char('\n')) && process_.waitForReadyRead(10000)) {
            line += QString::fromUtf8(process_.readAll());
        }
        // The port is whatever follows the last colon: a line ending in ":40123" and a line end
        // gives "40123" once trimmed.
        url_ = "xmlrpc://127.0.0.1:" + line.section(QLatin1Char(':'), -1).trimmed().toStdString();
    }
    ~Simulator() {
        process_.kill();
        process_.waitForFinished();
    }
    const std::string& url() const { return url_; }

  private:
    QProcess process_;
    std::string url_;
};

// Benchmark functions receive nothing but their State, so they reach the simulator through this
// pointer. It does not own the object: main sets it to a local of its own before the benchmarks
// run.
Simulator* simulator = nullptr;

// What a user waits for: trigger, poll every 50 ms, read.
void orla_measure_iv_curve(benchmark::State& state) {
    IVMeasurerOrla measurer(simulator->url());
    for (auto _ : state) {
        benchmark::DoNotOptimize(measurer.measure_iv_curve());
    }
    // 12254 / 100 is 122.54, hence 122 whole points in a period. The label is fixed text and has
    // to be changed together with the settings it describes.
    state.SetLabel("curves; 122 points of 100 Hz at 12254 Hz");
}
// Much of the time goes in waiting for another process, so real time decides the number of
// iterations. The CPU time covers all threads of this process, but not the simulator's.
BENCHMARK(orla_measure_iv_curve)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The requests alone: trigger, poll without pausing, settings and curve read.
void orla_curve_round_trip(benchmark::State& state) {
    IVMeasurerOrla measurer(simulator->url());
    // 1000000 samples a second at a 10000 Hz probe make the 100 points named in the label.
    measurer.set_settings(tarvel::core::MeasurementSettings(1000000, 1000, 5, 10000));
    std::int64_t polls = 0;
    for (auto _ : state) {
        measurer.trigger_measurement();
        // Just the "not ready" answers are counted: a curve that is ready at the first request
        // adds 0.
        while (!measurer.measurement_is_ready()) {
            ++polls;
        }
        benchmark::DoNotOptimize(measurer.get_last_iv_curve());
    }
    // kAvgIterations divides by the iterations, so 3000 polls over 1000 curves are shown as 3.
    state.counters["polls per curve"] =
        benchmark::Counter(static_cast<double>(polls), benchmark::Counter::kAvgIterations);
    state.SetLabel("curves; 100 points of 10 kHz");
}
BENCHMARK(orla_curve_round_trip)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void orla_search_capacitor(benchmark::State& state) {
    IVMeasurerOrla measurer(simulator->url());
    const tarvel::core::TarvelProduct product(tarvel::core::read_json_file(
        tarvel::core::runtime_path(QStringLiteral("core/product/orla_options.json"))
            .toStdString()));
    std::size_t measurements = 0;
    for (auto _ : state) {
        // A new searcher for each iteration keeps the results of one search out of the next; the
        // product's parameters are read once, outside the timing.
        tarvel::core::Searcher searcher(measurer, product.get_parameters());
        benchmark::DoNotOptimize(searcher.search_optimal_settings());
        measurements += searcher.fill_ratios().size();
    }
    state.counters["measurements"] =
        benchmark::Counter(static_cast<double>(measurements), benchmark::Counter::kAvgIterations);
}
BENCHMARK(orla_search_capacitor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tarvel::core::set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    // Declared after app, so it is destroyed first, and it outlives every benchmark that uses the
    // pointer.
    Simulator running;
    simulator = &running;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
