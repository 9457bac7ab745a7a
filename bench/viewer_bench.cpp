// Cost of one live-view frame: both curves replaced and the plot redrawn, on an offscreen
// 800x600 plot. The live view redraws at least ten times a second.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>

#include "core/program_dir.h"
#include "viewer/viewer.h"

namespace {

using tarvel::viewer::Curve;

Curve probe(double amplitude, double peak_current, double phase, double noise_seed) {
    constexpr int POINTS = 100;
    constexpr double PI = 3.14159265358979323846;
    Curve curve;
    for (int i = 0; i < POINTS; ++i) {
        const double t = 2.0 * PI * i / POINTS;
        const double noise = 1e-3 * std::sin(17.0 * t + noise_seed);
        curve.voltages.push_back(amplitude * std::sin(t) + noise);
        curve.currents.push_back(peak_current * std::sin(t + phase));
    }
    return curve;
}

void BM_SetCurvesAndReplot(benchmark::State& state) {
    tarvel::viewer::Viewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    QApplication::processEvents();
    tarvel::viewer::IvcViewer* plot = viewer.plot();
    tarvel::viewer::PlotCurve* reference = plot->add_curve();
    tarvel::viewer::PlotCurve* test = plot->add_curve();
    test->set_curve_params(QColor(0, 0, 255, 200));
    // Two slightly different frames, so every frame really changes the drawing.
    const Curve frames[2][2] = {
        {probe(5.0, 0.005, 0.0, 0.0), probe(5.0, 0.0035, 1.5708, 0.0)},
        {probe(5.0, 0.005, 0.0, 1.0), probe(5.0, 0.0035, 1.5708, 1.0)},
    };
    int frame = 0;
    for (auto _ : state) {
        plot->set_min_borders(5.0, 5.0);
        plot->set_scale(5.0, 5.0);
        reference->set_curve(frames[frame][0]);
        test->set_curve(frames[frame][1]);
        plot->canvas()->repaint();  // draw now rather than at the next event loop turn
        frame = 1 - frame;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetCurvesAndReplot)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    tarvel::core::set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
