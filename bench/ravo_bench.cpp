// One full RAVO10 measurement cycle through the stand-in library: trigger, readiness, settings
// read, four frame reads and post-processing. The simulated wait for the device is not timed.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include "core/ivmeasurer/iv_measurer_ravo10.h"
#include "core/log.h"
#include "core/program_dir.h"

namespace {

using tarvel::core::IVMeasurerRAVO10;
using tarvel::core::MeasurementSettings;

const char* const URI = "com:///dev/ttyBENCH";

void BM_Ravo10MeasurementCycle(benchmark::State& state) {
    tarvel::core::set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    QTemporaryDir dir;
    const QString table = dir.path() + QStringLiteral("/devices.json");
    QSaveFile file(table);
    file.open(QIODevice::WriteOnly);
    file.write(R"({"devices": {"com:///dev/ttyBENCH": {"controller_name": "RAVO10",
        "product_name": "RAVO10", "firmware_version": [1, 0, 12],
        "component": {"type": "diode", "value": 0.7, "noise": 0.02}}}})");
    file.commit();
    qputenv("TARVEL_RAVO10_DEVICES", table.toUtf8());

    tarvel::core::set_logger();
    {
        IVMeasurerRAVO10 measurer(URI, "bench", TARVEL_BUILD_ROOT "/cur.ini");
        measurer.set_settings(MeasurementSettings(state.range(0), 4750, 5, state.range(1)));
        for (auto _ : state) {
            measurer.trigger_measurement();
            state.PauseTiming();
            while (!measurer.measurement_is_ready()) {
            }
            state.ResumeTiming();
            benchmark::DoNotOptimize(measurer.measurement_is_ready());
            benchmark::DoNotOptimize(measurer.get_last_iv_curve());
        }
    }
    qunsetenv("TARVEL_RAVO10_DEVICES");
}
// 100 points (four frames, as at 100 Hz, but with a 20 kHz probe so that the untimed wait
// stays short), and 20 points at 100 kHz (one frame, interpolated to 100 points).
BENCHMARK(BM_Ravo10MeasurementCycle)->Args({2000000, 20000})->Args({2000000, 100000});

}  // namespace

BENCHMARK_MAIN();
