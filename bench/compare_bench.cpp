// Cost of one curve comparison as the main window makes it, through the loaded library.

#include <benchmark/benchmark.h>

#include "core/measurementmanager/ivc_comparator.h"
#include "core/program_dir.h"
#include "tests/support/probe_curves.h"

namespace {

using tarvel::test::Component;
using tarvel::test::probe_curve;

tarvel::core::IVCurve curve(Component component, int points, double ohms = 0.0) {
    const tarvel::test::ProbeCurve c = probe_curve(component, points, ohms);
    return tarvel::core::IVCurve(c.currents, c.voltages);
}

// Arguments: points of the test curve; the reference has 100. A diode against a resistor
// (a real mismatch, no early exits) and the diode against itself (the matching case).
void BM_CompareMismatch(benchmark::State& state) {
    tarvel::core::IVCComparator comparator;
    const auto reference = curve(Component::DIODE, 100);
    const auto test = curve(Component::RESISTOR, static_cast<int>(state.range(0)), 300.0);
    for (auto _ : state) {
        comparator.set_min_ivc(0.3, 0.0005);
        benchmark::DoNotOptimize(comparator.compare_ivc(reference, test));
    }
}
BENCHMARK(BM_CompareMismatch)->Arg(100)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_CompareMatch(benchmark::State& state) {
    tarvel::core::IVCComparator comparator;
    const auto reference = curve(Component::DIODE, 100);
    const auto test = curve(Component::DIODE, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        comparator.set_min_ivc(0.05, 0.00005);
        benchmark::DoNotOptimize(comparator.compare_ivc(reference, test));
    }
}
BENCHMARK(BM_CompareMatch)->Arg(100)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    tarvel::core::set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
