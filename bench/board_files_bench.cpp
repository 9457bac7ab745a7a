// Save and load of test plans: 10, 1000, 2000 and 10000 pins with 100-point reference curves
// and a 1000x800 board image, with time and peak resident memory.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <string>

#include "core/filemanager/board_document.h"
#include "core/filemanager/board_files.h"
#include "core/filemanager/json_schema.h"
#include "core/json_text.h"
#include "core/program_dir.h"

namespace {

using namespace tarvel::core;

// The board depends on nothing but the pin count, so runs of the same size work on the same data.
Board make_board(int pin_count) {
    QImage image(1000, 800, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // The cast holds because Format_RGB32 stores one 32-bit QRgb per pixel; another format
        // would need other access.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = qRgb((x * 7 + y) % 256, (y * 3) % 256, (x ^ y) % 256);
        }
    }
    std::vector<Pin> pins;
    pins.reserve(static_cast<size_t>(pin_count));
    for (int i = 0; i < pin_count; ++i) {
        std::vector<double> currents(100), voltages(100);
        for (int k = 0; k < 100; ++k) {
            // One sine period over the 100 points: at k = 25 the voltage is 5.0 and the current of
            // pin 0 about 0.00033. The shift of 0.001 rad per pin keeps neighbouring pins from
            // sharing the same currents.
            const double phase = 2 * M_PI * k / 100;
            voltages[static_cast<size_t>(k)] = 5.0 * std::sin(phase);
            currents[static_cast<size_t>(k)] = 1e-3 * std::sin(phase + 0.001 * i) / 3.0;
        }
        Measurement reference(MeasurementSettings(100000, 475.0, 5.0, 100),
                              IVCurve(std::move(currents), std::move(voltages)),
                              "pin " + std::to_string(i), std::nullopt, true);
        // Pins fill rows of 1000 across the image width, with y growing slowly: pin 2500 lies at x
        // = 500, y = 2.5.
        pins.emplace_back(i % 1000, i / 1000.0, std::nullopt, std::vector<Measurement>{reference});
    }
    return Board({Element(std::move(pins), std::string("board"))}, std::move(image),
                 PCBInfo(std::string("bench")));
}

// Reads the first word of a line and skips the rest until the word equals the field, so the name
// must include its colon, as in "VmRSS:". Gives 0 when the field is absent.
long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == field) {
            status >> value;
            return value;
        }
        status.ignore(256, '\n');
    }
    return 0;
}

// The peak resident size is reset to the current size (with freed heap given back first), so
// the peak of each run is its own.
long reset_peak_rss() {
    malloc_trim(0);
    // Writing 5 asks the kernel to reset the peak. The temporary stream closes at the end of this
    // statement, so the write has reached the kernel before the resident size is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    return status_kib("VmRSS:");
}

// Needs the value of reset_peak_rss from just before the timed loop. With 102400 KiB then and a
// peak of 204800 KiB, the counters show a peak of 200 MiB and an extra of 100 MiB.
void report_memory(benchmark::State& state, long rss_before) {
    const long peak = status_kib("VmHWM:");
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["extra_MiB"] = static_cast<double>(peak - rss_before) / 1024.0;
}

void BM_SavePlan(benchmark::State& state) {
    const Board board = make_board(static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("plan.uzf")).toStdString();
    // Taken after the board is built, so the board counts in the starting size and extra_MiB shows
    // what saving adds.
    const long rss = reset_peak_rss();
    for (auto _ : state) {
        benchmark::DoNotOptimize(save_board_to_duza(path, board));
    }
    report_memory(state, rss);
}

// A pin measured anew into a 1000-pin plan, and the plan saved: what the operator waits for
// while writing a plan.
void BM_SavePinIntoPlan(benchmark::State& state) {
    Board board = make_board(1000);
    std::vector<Pin>& pins = board.elements[0].pins;
    // A copy, not a reference: the loop also writes to pin 0, the source of this measurement.
    const Measurement measured = pins[0].measurements[0];
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("plan.uzf")).toStdString();
    // An untimed first save, so every timed one writes over an existing plan.
    save_board_to_duza(path, board);
    std::size_t next = 0;
    for (auto _ : state) {
        // The index wraps after the last pin, so any number of iterations stays in range.
        pins[next++ % pins.size()].set_reference_measurement(measured);
        benchmark::DoNotOptimize(save_board_to_duza(path, board));
    }
}

void BM_LoadPlan(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("plan.uzf")).toStdString();
    // The source board is a temporary that is gone after this statement, before the memory
    // baseline is taken.
    save_board_to_duza(path, make_board(static_cast<int>(state.range(0))));
    const long rss = reset_peak_rss();
    for (auto _ : state) {
        // Each loaded board is destroyed within its iteration, so boards do not pile up in the
        // peak; freeing them is part of the measured time.
        Board board = load_board_from_duza(path);
        benchmark::DoNotOptimize(board.elements.data());
    }
    report_memory(state, rss);
}

// The parts of opening: the document text parsed, and the parsed document validated.
std::string document_text(int pin_count) {
    // The text is made in memory, so the benchmarks of parsing, validating and building contain no
    // file access.
    return make_board(pin_count).to_json().dump(1, ' ', true);
}

void BM_ParseDocument(benchmark::State& state) {
    const std::string text = document_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_json_text(text.data(), text.data() + text.size(), "x"));
    }
    state.counters["document_MiB"] = static_cast<double>(text.size()) / (1 << 20);
}

void BM_ValidateDocument(benchmark::State& state) {
    const std::string text = document_text(static_cast<int>(state.range(0)));
    // Parsed once outside the loop, which then times validation alone. Nothing here catches a
    // schema error, so the generated document has to be valid.
    const Json document = parse_json_text(text.data(), text.data() + text.size(), "x");
    const std::string schema =
        runtime_path(QStringLiteral("core/doc/duza.schema.json")).toStdString();
    for (auto _ : state) {
        validate_json(document, schema);
    }
}

void BM_BuildBoard(benchmark::State& state) {
    const std::string text = document_text(static_cast<int>(state.range(0)));
    const Json document = parse_json_text(text.data(), text.data() + text.size(), "x");
    for (auto _ : state) {
        benchmark::DoNotOptimize(Board::create_from_json(document));
    }
}

// A plan full of faults: as many pins as a plan may hold (MAX_BOARD_PINS), none with curves,
// refused by the schema.
void BM_OpenFaultyPlan(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("faulty.json"));
    std::string text = R"({"version": "1.1.2", "elements": [{"pins": [)";
    for (std::size_t i = 0; i < MAX_BOARD_PINS; ++i) {
        // The first pin goes without the leading comma, which keeps the list valid JSON, so the
        // text parses and the refusal is left to the schema.
        text += i == 0 ? R"({"x": 1, "y": 2})" : R"(, {"x": 1, "y": 2})";
    }
    text += "]}]}";
    // The temporary stream is closed at the semicolon, so the file is complete before the first
    // load.
    std::ofstream(path.toStdString()) << text;
    const long rss = reset_peak_rss();
    for (auto _ : state) {
        try {
            load_board_from_duza(path.toStdString());
        } catch (const SchemaValidationError&) {
        }
    }
    state.counters["document_MiB"] = static_cast<double>(text.size()) / (1 << 20);
    report_memory(state, rss);
}

// Arg reaches the benchmark as state.range(0), the pin count. The two registered without it have a
// fixed size.
BENCHMARK(BM_OpenFaultyPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDocument)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateDocument)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildBoard)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePlan)->Arg(10)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePinIntoPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlan)->Arg(10)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// --peer-plan=PATH [--peer-pins=N]: writes the plan of N pins (2000 by default) that
// board_files_peer.py reads, and exits.
int write_peer_plan(int argc, char** argv) {
    std::string path;
    int pins = 2000;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // rfind from position 0 is a prefix test. Both option names are 12 characters long, hence
        // the same substr(12). A repeated option takes its last value, and std::stoi throws when
        // the count is not a number.
        if (argument.rfind("--peer-plan=", 0) == 0) {
            path = argument.substr(12);
        } else if (argument.rfind("--peer-pins=", 0) == 0) {
            pins = std::stoi(argument.substr(12));
        }
    }
    if (path.empty()) {
        // A negative result tells main that no plan was asked for and the benchmarks should run; 0
        // ends the program as its exit status.
        return -1;
    }
    save_board_to_duza(path, make_board(pins));
    return 0;
}

int main(int argc, char** argv) {
    set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    // The peer options are handled before the benchmark library sees the arguments, and writing a
    // plan skips the benchmarks.
    if (const int status = write_peer_plan(argc, argv); status >= 0) {
        return status;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
