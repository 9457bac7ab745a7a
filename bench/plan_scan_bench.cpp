// A scan of a 256-pin plan through the stand-ins: a RAVO10 on line A of a tvmux multiplexer
// of four 64-channel modules, each channel on a resistor of its own, the devices' simulated
// waits switched off ("instant"). Per pin: switching, settings, the measurement and storing
// the curve; once per scan: writing the plan. The counters give the time per pin beyond the
// device's own measurement (trigger, readiness, frame reads, post-processing).

#include <benchmark/benchmark.h>

#include <QSaveFile>
#include <QTemporaryDir>
#include <chrono>
#include <nlohmann/json.hpp>

#include "core/analogmultiplexer/analog_multiplexer.h"
#include "core/filemanager/board_files.h"
#include "core/ivmeasurer/iv_measurer_ravo10.h"
#include "core/log.h"
#include "core/measurementmanager/measurement_plan.h"
#include "core/program_dir.h"

namespace {

using namespace tarvel::core;
using Clock = std::chrono::steady_clock;

// This name has to be the same in three places: the key in the table of meters, "line_a" of the
// multiplexer, and the address the measurer opens.
const char* const METER = "com:///dev/ttyBENCH";
const char* const MUX = "com:///dev/ttyBENCHMUX";
// The "chain" list below must have as many entries as this: four modules of 64 channels make the
// 256 pins.
constexpr int MODULES = 4;

// Writes {"devices": ...}. QSaveFile puts the file under its final name at commit(), so a table
// must be committed before a device looks it up.
void write_table(const QString& path, const nlohmann::json& devices) {
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray::fromStdString(nlohmann::json{{"devices", devices}}.dump()));
    file.commit();
}

// One element per module, U1 to U4, with one pin per channel. A pin's coordinates are just its
// channel and module numbers. Its multiplexer output is what ties it to a channel, and it starts
// without measurements.
Board wired_board() {
    std::vector<Element> elements;
    for (int module = 1; module <= MODULES; ++module) {
        std::vector<Pin> pins;
        for (int channel = MIN_CHANNEL_NUMBER; channel <= MAX_CHANNEL_NUMBER; ++channel) {
            pins.emplace_back(channel, module, std::nullopt, std::vector<Measurement>{},
                              MultiplexerOutput(channel, module));
        }
        elements.emplace_back(std::move(pins), "U" + std::to_string(module));
    }
    return Board(std::move(elements));
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_PlanScan256Pins(benchmark::State& state) {
    set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    QTemporaryDir dir;
    nlohmann::json channels = nlohmann::json::object();
    for (int module = 1; module <= MODULES; ++module) {
        for (int channel = MIN_CHANNEL_NUMBER; channel <= MAX_CHANNEL_NUMBER; ++channel) {
            // Keys are "module:channel", the reverse of the argument order of MultiplexerOutput.
            // The factor 64 keeps the resistances of different modules apart: channel 10 has 7400
            // on module 1 and 13800 on module 2.
            channels[std::to_string(module) + ":" + std::to_string(channel)] = {
                {"type", "resistor"}, {"value", 100.0 * (module * 64 + channel)}, {"noise", 0.01}};
        }
    }
    write_table(dir.filePath("muxes.json"),
                {{MUX, {{"chain", {1, 1, 1, 1}}, {"line_a", METER}, {"channels", channels}}}});
    write_table(dir.filePath("meters.json"), {{METER,
                                               {{"controller_name", "RAVO10"},
                                                {"product_name", "RAVO10"},
                                                {"firmware_version", {1, 0, 12}},
                                                {"instant", true}}}});
    // Both variables are set before the devices are opened below, and the tables stay on disk
    // until dir is destroyed at the end of the function.
    qputenv("TARVEL_TVMUX_DEVICES", dir.filePath("muxes.json").toUtf8());
    qputenv("TARVEL_RAVO10_DEVICES", dir.filePath("meters.json").toUtf8());
    set_logger();

    const std::string out = dir.filePath("out.uzf").toStdString();
    const MeasurementSettings settings(10000, 4750, 5, 100);
    double total = 0.0;
    double measuring = 0.0;
    double saving = 0.0;
    std::int64_t pins = 0;
    {
        // The inner block closes the measurer and multiplexer before the variables are unset and
        // the directory is removed.
        IVMeasurerRAVO10 measurer(METER, "bench", TARVEL_BUILD_ROOT "/cur.ini");
        measurer.open_device();
        AnalogMultiplexer multiplexer(MUX);
        for (auto _ : state) {
            // Each scan starts from a board without curves, since the previous one stored its
            // curves in its own board. Building it comes before scan_start, so it is missing from
            // the counters, though the benchmark's own time includes it.
            Board board = wired_board();
            const Clock::time_point scan_start = Clock::now();
            MeasurementPlan plan(board, measurer, &multiplexer);
            for (int index = 0; index < plan.pins_number(); ++index) {
                plan.go_pin(index);
                measurer.set_settings(settings);
                // Only measure_iv_curve() counts as device time; switching the pin, applying the
                // settings and storing the curve fall into the remainder.
                const Clock::time_point measure_start = Clock::now();
                measurer.measure_iv_curve();
                measuring += seconds_since(measure_start);
                plan.save_last_measurement_as_reference();
            }
            const Clock::time_point save_start = Clock::now();
            save_board_to_duza(out, board);
            saving += seconds_since(save_start);
            // The total includes the saving, so "of_which_file_ms" is a part of "beyond_device_ms"
            // and must not be added to it.
            total += seconds_since(scan_start);
            pins += plan.pins_number();
        }
    }
    // Turns summed seconds into milliseconds per pin: 5.12 s over ten scans, 2560 pins, gives 2
    // ms.
    const double per_pin = 1e3 / static_cast<double>(pins);
    state.counters["pin_ms"] = total * per_pin;
    state.counters["device_ms"] = measuring * per_pin;
    state.counters["beyond_device_ms"] = (total - measuring) * per_pin;
    state.counters["of_which_file_ms"] = saving * per_pin;
    state.SetItemsProcessed(pins);
    qunsetenv("TARVEL_TVMUX_DEVICES");
    qunsetenv("TARVEL_RAVO10_DEVICES");
}
BENCHMARK(BM_PlanScan256Pins)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
