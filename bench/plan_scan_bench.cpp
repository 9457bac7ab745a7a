// Scans through the stand-ins: a RAVO10 on line A of a tvmux multiplexer of 64-channel
// modules, each channel on a resistor of its own.
//
// BM_PlanScan256Pins: the program's own cost. Four modules, the devices' simulated waits
// switched off ("instant"). Per pin: switching, settings, the measurement and storing the
// curve; once per scan: writing the plan. The counters give the time per pin beyond the
// device's own measurement (trigger, readiness, frame reads, post-processing).
//
// BM_PlanScanCommand: "tarvel-cli plan scan" of a 64-pin plan at 1 kHz, the measurer taking
// its own two probe periods (2 ms) per curve, at the device makers' pace (--poll-ms 50) and
// device-paced (--poll-ms 2); its progress lines (one per pin) go to a file.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "core/analogmultiplexer/analog_multiplexer.h"
#include "core/filemanager/board_files.h"
#include "core/ivmeasurer/iv_measurer_ravo10.h"
#include "core/log.h"
#include "core/measurementmanager/measurement_plan.h"
#include "core/program_dir.h"

namespace {

using namespace tarvel::core;
using Clock = std::chrono::steady_clock;

// One string in three roles: the key of the measurer's table entry, the "line_a" of the
// multiplexer's entry and the address the measurer is opened by. It has to stay the same in all
// three for the simulated resistors to reach the measurer.
const char* const METER = "com:///dev/ttyBENCH";
const char* const MUX = "com:///dev/ttyBENCHMUX";
constexpr int MODULES = 4;

// Puts the entries under the top key "devices". QSaveFile shows the file under its own name only
// at commit(), so a caller names the path in the environment after this returns.
void write_table(const QString& path, const nlohmann::json& devices) {
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray::fromStdString(nlohmann::json{{"devices", devices}}.dump()));
    file.commit();
}

// One element per module, U1 upwards, with a pin for each channel; the default of four 64-channel
// modules gives 256 pins. Pins start without measurements. The arguments run channel, then module,
// while the keys of the channel tables run "module:channel".
Board wired_board(int modules = MODULES) {
    std::vector<Element> elements;
    for (int module = 1; module <= modules; ++module) {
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

// The library may call this function several times with growing iteration counts. Setup is then
// repeated, and the sums start from zero, so the counters describe one call.
void BM_PlanScan256Pins(benchmark::State& state) {
    set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    QTemporaryDir dir;
    nlohmann::json channels = nlohmann::json::object();
    for (int module = 1; module <= MODULES; ++module) {
        for (int channel = MIN_CHANNEL_NUMBER; channel <= MAX_CHANNEL_NUMBER; ++channel) {
            // The value differs on every output: channel 1 of module 1 gets 100 * (64 + 1) = 6500,
            // channel 1 of module 2 gets 100 * (128 + 1) = 12900.
            channels[std::to_string(module) + ":" + std::to_string(channel)] = {
                {"type", "resistor"}, {"value", 100.0 * (module * 64 + channel)}, {"noise", 0.01}};
        }
    }
    // The chain has one entry per module, so a change of MODULES needs a change here too.
    write_table(dir.filePath("muxes.json"),
                {{MUX, {{"chain", {1, 1, 1, 1}}, {"line_a", METER}, {"channels", channels}}}});
    write_table(dir.filePath("meters.json"), {{METER,
                                               {{"controller_name", "RAVO10"},
                                                {"product_name", "RAVO10"},
                                                {"firmware_version", {1, 0, 12}},
                                                {"instant", true}}}});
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
        // The inner block destroys the multiplexer and then the measurer before the variables are
        // unset and the temporary directory goes.
        IVMeasurerRAVO10 measurer(METER, "bench", TARVEL_BUILD_ROOT "/cur.ini");
        measurer.open_device();
        AnalogMultiplexer multiplexer(MUX);
        for (auto _ : state) {
            // A fresh board for each scan, so no scan starts with the curves of the one before. It
            // is built before scan_start and stays out of the counters, though the library's own
            // time includes it.
            Board board = wired_board();
            const Clock::time_point scan_start = Clock::now();
            MeasurementPlan plan(board, measurer, &multiplexer);
            for (int index = 0; index < plan.pins_number(); ++index) {
                // The order matters: the pin is selected first, then measured, and the save takes
                // no argument, so it relies on the current pin and the measurer's last curve.
                plan.go_pin(index);
                measurer.set_settings(settings);
                const Clock::time_point measure_start = Clock::now();
                measurer.measure_iv_curve();
                // Only the measurement is summed here; switching, settings and storing end up in
                // beyond_device_ms.
                measuring += seconds_since(measure_start);
                plan.save_last_measurement_as_reference();
            }
            const Clock::time_point save_start = Clock::now();
            save_board_to_duza(out, board);
            saving += seconds_since(save_start);
            total += seconds_since(scan_start);
            pins += plan.pins_number();
        }
    }
    // Turns summed seconds into milliseconds per pin: two scans make 512 pins, so a total of 1.024
    // s gives 1.024 * 1000 / 512 = 2 ms.
    const double per_pin = 1e3 / static_cast<double>(pins);
    state.counters["pin_ms"] = total * per_pin;
    state.counters["device_ms"] = measuring * per_pin;
    // Saving lies inside the total, so of_which_file_ms is a part of this figure and must not be
    // added to it.
    state.counters["beyond_device_ms"] = (total - measuring) * per_pin;
    state.counters["of_which_file_ms"] = saving * per_pin;
    state.SetItemsProcessed(pins);
    qunsetenv("TARVEL_TVMUX_DEVICES");
    qunsetenv("TARVEL_RAVO10_DEVICES");
}
BENCHMARK(BM_PlanScan256Pins)->Unit(benchmark::kMillisecond)->UseRealTime();

// Standard error goes to a file while it lives, as a script would send it.
class StandardErrorToFile {
  public:
    // The duplicate is taken before freopen closes the original descriptor; without it there would
    // be nothing to return to.
    explicit StandardErrorToFile(const QString& path) : saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        if (std::freopen(path.toLocal8Bit().constData(), "w", stderr) == nullptr) {
            std::abort();
        }
    }
    ~StandardErrorToFile() {
        // Text still buffered belongs to the file, so it is flushed before the descriptor is
        // switched back.
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    // A copy would restore from, and close, the same descriptor a second time.
    StandardErrorToFile(const StandardErrorToFile&) = delete;
    StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;

  private:
    int saved_;
};

// Runs the command's function inside this process, so the working directory and environment it
// changes are restored at the end.
void BM_PlanScanCommand(benchmark::State& state) {
    const int poll_ms = static_cast<int>(state.range(0));
    set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    QTemporaryDir dir;
    nlohmann::json channels = nlohmann::json::object();
    for (int channel = MIN_CHANNEL_NUMBER; channel <= MAX_CHANNEL_NUMBER; ++channel) {
        channels["1:" + std::to_string(channel)] = {
            {"type", "resistor"}, {"value", 100.0 * channel}, {"noise", 0.01}};
    }
    write_table(dir.filePath("muxes.json"),
                {{MUX, {{"chain", {1}}, {"line_a", METER}, {"channels", channels}}}});
    // Without "instant" the simulated waits stay on, so the poll interval shows in the result.
    write_table(dir.filePath("meters.json"), {{METER,
                                               {{"controller_name", "RAVO10"},
                                                {"product_name", "RAVO10"},
                                                {"firmware_version", {1, 0, 12}}}}});
    qputenv("TARVEL_TVMUX_DEVICES", dir.filePath("muxes.json").toUtf8());
    qputenv("TARVEL_RAVO10_DEVICES", dir.filePath("meters.json").toUtf8());
    const Board board = wired_board(1);
    const std::string plan = dir.filePath("plan.uzf").toStdString();
    save_board_to_duza(plan, board);
    // The command reads cur.ini from the working directory.
    const QString saved_dir = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(TARVEL_BUILD_ROOT));
    const QStringList arguments = {
        QString::fromStdString(plan), QStringLiteral("--channel"), QString::fromLatin1(METER),
        QStringLiteral("--mux"),      QString::fromLatin1(MUX),    QStringLiteral("--frequency"),
        QStringLiteral("1kHz"),       QStringLiteral("--poll-ms"), QString::number(poll_ms),
        QStringLiteral("-o"),         dir.filePath("out.uzf")};
    double total = 0.0;
    std::int64_t pins = 0;
    for (auto _ : state) {
        // Made before the clock starts and reopened with "w" on each run, so the file holds the
        // progress of the latest run only.
        const StandardErrorToFile progress(dir.filePath("progress.txt"));
        const Clock::time_point start = Clock::now();
        try {
            // A non-zero result and an exception both mark the benchmark as failed; catching here
            // lets the clean-up below the loop still run.
            if (tarvel::cli::run_plan_scan(arguments) != 0) {
                state.SkipWithError("the scan failed");
            }
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
        }
        total += seconds_since(start);
        pins += static_cast<std::int64_t>(board.elements[0].pins.size());
    }
    // Three runs of 64 pins make 192, so a total of 0.96 s gives 5 ms per pin.
    state.counters["pin_ms"] = 1e3 * total / static_cast<double>(pins);
    state.SetItemsProcessed(pins);
    QDir::setCurrent(saved_dir);
    qunsetenv("TARVEL_TVMUX_DEVICES");
    qunsetenv("TARVEL_RAVO10_DEVICES");
}
BENCHMARK(BM_PlanScanCommand)
    ->ArgName("poll_ms")
    ->Arg(50)
    ->Arg(2)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// This main does no setup of the program's own, which is why each benchmark sets the program
// directory itself.
BENCHMARK_MAIN();
