// A board test report of 10000 pins: comparing two plans pin by pin and writing the CSV and
// HTML reports, the work of one "tarvel-cli plan compare" after the plans are read. One pin
// in ten is changed, so a thousand plots go into the page; the same pins as many small parts
// show that pairing elements by name stays cheap, and the same plans with good boards learnt on
// every pin what the learnt spread costs. Set TARVEL_REPORT_BENCH_DIR to keep the reports
// written.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "appcore/report/board_comparison.h"
#include "appcore/report/report_csv.h"
#include "appcore/report/report_html.h"
#include "core/filemanager/board_files.h"
#include "core/program_dir.h"
#include "tests/appcore/report/report_fixtures.h"

namespace {

namespace fx = tarvel::test;
using tarvel::core::Board;
using tarvel::core::IVCurve;

// Both boards hold the same elements and pins in the same order and at the same places; only the
// reference has a photo.
struct Plans {
    Board reference;
    Board test;
};

// 10000 pins as `elements` elements named U1, U2, ... One pin in ten is changed.
Plans make_plans(int elements) {
    const IVCurve curves[] = {fx::resistor_curve(1000), fx::diode_curve(0.6),
                              fx::capacitor_curve(100e-9), fx::resistor_curve(3000)};
    const IVCurve changed[] = {fx::resistor_curve(8000), fx::diode_curve(1.2),
                               fx::capacitor_curve(1e-6), fx::resistor_curve(1e9)};
    const int pins_per_element = 10000 / elements;
    Plans p;
    for (int e = 0; e < elements; ++e) {
        std::vector<tarvel::core::Pin> ref_pins;
        std::vector<tarvel::core::Pin> test_pins;
        for (int k = 0; k < pins_per_element; ++k) {
            const int n = e * pins_per_element + k;
            const double x = 8 + 16 * (n % 100);
            const double y = 5 + 10 * (n / 100);
            ref_pins.emplace_back(x, y, "pin comment",
                                  std::vector{fx::reference_measurement(curves[n % 4])});
            const IVCurve& measured = n % 10 == 3 ? changed[n % 4] : curves[n % 4];
            test_pins.emplace_back(x, y, std::nullopt, std::vector{fx::test_measurement(measured)});
        }
        p.reference.elements.emplace_back(ref_pins, "U" + std::to_string(e + 1));
        p.test.elements.emplace_back(test_pins, "U" + std::to_string(e + 1));
    }
    QImage photo(1600, 1000, QImage::Format_RGB32);
    photo.fill(QColor(20, 90, 40));
    p.reference.image = photo;
    return p;
}

const Plans& plans() {
    static const Plans made = make_plans(100);
    return made;
}

// Aborts the whole run when a report can't be written, so that no time is given for work that was
// not done. Each iteration replaces the files of the one before.
void write(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::abort();
    }
}

void BM_CompareAndWriteReports(benchmark::State& state) {
    const Plans& p = plans();
    QTemporaryDir scratch;
    const char* kept = std::getenv("TARVEL_REPORT_BENCH_DIR");
    // Without the variable the reports go to scratch, which is deleted with them when the function
    // returns.
    const QString dir = kept != nullptr ? QString::fromLocal8Bit(kept) : scratch.path();
    qint64 html_bytes = 0;
    for (auto _ : state) {
        const auto comparison = tarvel::appcore::report::compare_boards(p.reference, p.test, 0.15);
        const QString csv = tarvel::appcore::report::report_csv(comparison);
        const QString html = tarvel::appcore::report::report_html(comparison, p.reference.image,
                                                                  {"ref.uzf", "test.uzf"});
        write(dir + "/report.csv", csv);
        write(dir + "/report.html", html);
        // Measured in UTF-8, as the file is written, because QString counts UTF-16 units. The last
        // iteration's size is the one shown.
        html_bytes = html.toUtf8().size();
        state.counters["failed"] = comparison.failed;
    }
    state.counters["html_MB"] = static_cast<double>(html_bytes) / 1e6;
}
// The fixed count stops the library from choosing its own number of iterations.
BENCHMARK(BM_CompareAndWriteReports)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same 10000 pins as 5000 parts of two pins: elements are paired by name, once each.
void BM_CompareManySmallParts(benchmark::State& state) {
    static const Plans parts = make_plans(5000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            tarvel::appcore::report::compare_boards(parts.reference, parts.test, 0.15));
    }
}
BENCHMARK(BM_CompareManySmallParts)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same comparison with five good boards learnt on every pin of the reference plan: each
// sample is checked against the reference and measured before the test curve is judged.
void BM_CompareAgainstLearntSpread(benchmark::State& state) {
    static const Board learnt = [] {
        Board board = plans().reference;
        for (tarvel::core::Element& element : board.elements) {
            for (tarvel::core::Pin& pin : element.pins) {
                for (int k = 0; k < 5; ++k) {
                    tarvel::core::Measurement sample = pin.measurements.front();
                    sample.is_reference.reset();
                    for (double& current : sample.ivc.currents) {
                        current *= 1 + 0.01 * (k - 2);
                    }
                    pin.learnt_samples.push_back(std::move(sample));
                }
            }
        }
        return board;
    }();
    for (auto _ : state) {
        const auto comparison = tarvel::appcore::report::compare_boards(learnt, plans().test, 0.15);
        state.counters["failed"] = comparison.failed;
    }
}
BENCHMARK(BM_CompareAgainstLearntSpread)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading the two plans from their archives, for comparison with the work above.
void BM_ReadBothPlans(benchmark::State& state) {
    QTemporaryDir scratch;
    const std::string ref = (scratch.path() + "/ref.uzf").toStdString();
    const std::string test = (scratch.path() + "/test.uzf").toStdString();
    // The archives are written before the loop, so only loading is timed.
    tarvel::core::save_board_to_duza(ref, plans().reference);
    tarvel::core::save_board_to_duza(test, plans().test);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvel::core::load_board_from_duza(ref));
        benchmark::DoNotOptimize(tarvel::core::load_board_from_duza(test));
    }
}
BENCHMARK(BM_ReadBothPlans)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // Set before any benchmark runs, which is why the file has its own main.
    tarvel::core::set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
