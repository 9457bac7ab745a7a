// The desktop window's costs in the GUI thread, on an offscreen 1024x768 window:
//  - one delivered pair: both 100-point curves drawn, scored and the sound decided;
//  - walking a 1000-pin plan: the next pin shown (its stored curve drawn and compared with
//    the live one);
//  - saving a pin into a 1000-pin plan, including the file-system flush;
//  - the whole program from process start to its first drawn pair (two simulated channels).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

#include "app/filemanager/file_manager.h"
#include "core/filemanager/board_files.h"
#include "core/program_dir.h"
#include "tests/app/gui/window_on_screen.h"
#include "viewer/viewer.h"

namespace {

using namespace tarvel;
using namespace tarvel::app;

// A resistor with a second branch that conducts above 0.6 V. With 2000 ohms, 1.5 V gives 0.00075 A
// through the resistor and 0.9 / 900 = 0.001 A through the branch, 0.00175 A in all. The seed
// shifts a 1 mV ripple, so curves of equal resistance still differ slightly. Dividing by 99 puts
// the last point at the end of the full period.
core::IVCurve probe(double ohms, double seed) {
    std::vector<double> currents, voltages;
    for (int k = 0; k < 100; ++k) {
        const double v = 4.8 * std::sin(2.0 * M_PI * k / 99.0) + 1e-3 * std::sin(17.0 * k + seed);
        voltages.push_back(v);
        currents.push_back(v / ohms + (v > 0.6 ? (v - 0.6) / 900.0 : 0.0));
    }
    return core::IVCurve(std::move(currents), std::move(voltages));
}

// The tests' window on screen: its sounds are decided and recorded, not played.
struct BenchWindow : app::test::WindowOnScreen {
    explicit BenchWindow(const QString& dir) {
        show_window(dir);
        QApplication::processEvents();
    }
    void draw_now() { window->ivc_viewer()->plot()->canvas()->repaint(); }
    QTabWidget* tabs() { return window->findChild<QTabWidget*>(QStringLiteral("tab_widget")); }
};

void BM_SetCurves(benchmark::State& state) {
    QTemporaryDir dir;
    BenchWindow bench(dir.path());
    // Two pairs that differ only in their ripple; the loop alternates them, so successive timed
    // pairs are not the same data.
    const core::IVCurve frames[2][2] = {{probe(2000.0, 0.0), probe(2100.0, 0.5)},
                                        {probe(2000.0, 1.0), probe(2100.0, 1.5)}};
    // Untimed deliveries first, to keep one-time work of the first curves out of the result.
    for (int i = 0; i < 3; ++i) {
        bench.deliver(frames[0][0], frames[0][1]);
    }
    int frame = 0;
    for (auto _ : state) {
        bench.deliver(frames[frame][0], frames[frame][1]);
        bench.draw_now();
        frame = 1 - frame;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetCurves)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

QString write_plan(const QString& dir, int pins) {
    std::vector<core::Pin> list;
    for (int i = 0; i < pins; ++i) {
        // Every pin sits at the same point, but its curve is its own: the resistance runs from 500
        // ohms at pin 0 to 1499 at pin 999.
        list.emplace_back(0.0, 0.0, std::string("pin"),
                          std::vector<core::Measurement>{core::Measurement(
                              appcore::settings_from_modes(appcore::Frequency::FREQUENCY_100HZ,
                                                           appcore::Voltage::VOLTAGE_5V,
                                                           appcore::Current::CURRENT_2_5MA),
                              probe(500.0 + i, i), std::nullopt, std::nullopt, true)});
    }
    const QString path = dir + QStringLiteral("/plan.uzf");
    core::save_board_to_duza(path.toStdString(), core::Board({core::Element(std::move(list))}));
    return path;
}

void BM_ShowNextPinOf1000(benchmark::State& state) {
    QTemporaryDir dir;
    const QString plan = write_plan(dir.path(), 1000);
    BenchWindow bench(dir.path());
    bench.files->set_last_reference_path(plan);
    const core::IVCurve live = probe(2000.0, 0.0);
    bench.deliver(live, std::nullopt);
    bench.tabs()->setCurrentIndex(index_of_tab(TabName::TEST_PLAN_TAB));
    int step = 1;
    for (auto _ : state) {
        if (bench.window->pin_index() == 999 || (bench.window->pin_index() == 0 && step < 0)) {
            step = -step;
        }
        bench.window->refresh_test_plan_pin(step);
        bench.deliver(live, std::nullopt);
        bench.draw_now();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowNextPinOf1000)->Unit(benchmark::kMillisecond);

void BM_SavePinInto1000PinPlan(benchmark::State& state) {
    QTemporaryDir dir;
    const QString plan = write_plan(dir.path(), 1000);
    BenchWindow bench(dir.path());
    bench.files->set_last_reference_path(plan);
    bench.deliver(probe(2000.0, 0.0), std::nullopt);
    bench.tabs()->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    // How long the GUI thread goes without running a 1 ms timer while a plan is written.
    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
    for (auto _ : state) {
        since_tick.start();
        ticker.start(1);
        bench.window->save_test_plan_to_file();
        // The write runs on a worker; the GUI thread goes on with its events meanwhile.
        while (bench.window->plan_session().busy()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        ticker.stop();
        longest_gap = std::max(longest_gap, since_tick.elapsed());
    }
    state.counters["longest_gui_gap_ms"] = static_cast<double>(longest_gap);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SavePinInto1000PinPlan)->Unit(benchmark::kMillisecond)->Iterations(10);

// Process start to the log line of the first drawn pair.
void BM_StartUpToFirstPair(benchmark::State& state) {
    for (auto _ : state) {
        QProcess program;
        // Both output streams are read as one, so the awaited line is found whichever of them
        // carries it.
        program.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        program.start(QStringLiteral(TARVEL_BUILD_ROOT "/tarvel-k"),
                      {"-a", "virtual", "-b", "virtual", "--no-sound", "-platform", "offscreen"});
        QByteArray output;
        // Waits until the line appears, 20 s have passed or no output comes for 5 s. Output is
        // accumulated, so a line split between two reads is still recognised.
        while (!output.contains("First curve pair drawn") && clock.elapsed() < 20000 &&
               program.waitForReadyRead(5000)) {
            output += program.readAll();
        }
        // Set before the program is told to end, so its shutdown is not counted.
        state.SetIterationTime(clock.elapsed() / 1000.0);
        program.terminate();
        // Waits for the exit so that the next start normally does not overlap with this process.
        program.waitForFinished(30000);
    }
}
BENCHMARK(BM_StartUpToFirstPair)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    core::set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
