// Resident memory over repeated errors raised in new threads, as the measuring worker raises
// them. An error keeps only raw frames where it is raised; resolving them into a trace costs
// tens of megabytes of symbol state per thread that does it, never given back. The error
// window and standard error show the frames as module offsets; the program resolves them in
// the GUI thread only, when the operator opens the window's details. The last benchmark
// shows what resolving in each raising thread would cost.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QCoreApplication>
#include <exception>
#include <fstream>
#include <thread>

#include "app/error_window.h"
#include "core/errors.h"

namespace {

constexpr int ERRORS = 12;

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

[[gnu::noinline]] void fail_in_worker() {
    throw tarvel::RuntimeError("unexpected error of a measuring step");
}

std::exception_ptr raised_in_new_thread(bool resolve_there) {
    std::exception_ptr error;
    std::thread thread([&] {
        try {
            fail_in_worker();
        } catch (...) {
            error = std::current_exception();
            if (resolve_there) {
                benchmark::DoNotOptimize(tarvel::app::resolved_trace(error).size());
            }
        }
    });
    thread.join();
    return error;
}

// What the error window and standard error cost for the first error of a run: the frames
// stay addresses, so no symbol tables are loaded. Registered first, before any resolving.
void BM_FirstErrorDescribedForItsWindow(benchmark::State& state) {
    for (auto _ : state) {
        const double before = resident_mb();
        for (int i = 0; i < ERRORS; ++i) {
            benchmark::DoNotOptimize(
                tarvel::app::describe_error(raised_in_new_thread(false)).trace.size());
        }
        state.counters["rss_growth_mb"] = resident_mb() - before;
    }
}

// The same error resolved, as when the operator opens the window's details: the symbol
// tables, loaded once and kept.
void BM_FirstErrorResolvedForItsDetails(benchmark::State& state) {
    for (auto _ : state) {
        const double before = resident_mb();
        benchmark::DoNotOptimize(tarvel::app::resolved_trace(raised_in_new_thread(false)).size());
        state.counters["rss_growth_mb"] = resident_mb() - before;
    }
}

BENCHMARK(BM_FirstErrorDescribedForItsWindow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstErrorResolvedForItsDetails)->Iterations(1)->Unit(benchmark::kMillisecond);

void run(benchmark::State& state, bool resolve_in_raising_thread) {
    for (auto _ : state) {
        // The first error pays for the resolving thread's symbol state once.
        tarvel::app::resolved_trace(raised_in_new_thread(false));
        const double before = resident_mb();
        for (int i = 0; i < ERRORS; ++i) {
            const std::exception_ptr error = raised_in_new_thread(resolve_in_raising_thread);
            benchmark::DoNotOptimize(tarvel::app::resolved_trace(error).size());
        }
        const double growth = resident_mb() - before;
        state.counters["errors"] = ERRORS;
        state.counters["rss_mb"] = resident_mb();
        state.counters["rss_growth_mb"] = growth;
        state.counters["growth_mb_per_error"] = growth / ERRORS;
    }
}

void BM_TracesResolvedInTheGuiThread(benchmark::State& state) {
    run(state, false);
}

void BM_TracesResolvedInEachRaisingThread(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_TracesResolvedInTheGuiThread)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TracesResolvedInEachRaisingThread)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
