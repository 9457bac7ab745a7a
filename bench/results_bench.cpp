// Recording board tests and reading a line's figures back, on SQLite:
// - a 1000-pin board test written (the recorder thread's write), and compared, explained and
//   written (all that thread does for a board the window hands over);
// - the GUI thread's part of handing such a board to the recorder;
// - "results stats" over 100,000 board tests of 100 pins. That database (2.6 GB) takes some
//   twenty minutes to make, so it is kept where TARVEL_RESULTS_BENCH_DB says
//   (build/bench/results_stats.sqlite by default; a directory in memory, /dev/shm, spares the
//   disk's flushes) and made only when missing or short.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <thread>

#include "appcore/report/board_comparison.h"
#include "appcore/results/plan_hash.h"
#include "appcore/results/results_recorder.h"
#include "appcore/results/results_store.h"
#include "core/program_dir.h"
#include "tests/appcore/report/report_fixtures.h"
#include "tests/appcore/results/results_fixtures.h"

namespace {

namespace fx = tarvel::test;
namespace results = tarvel::appcore::results;
using tarvel::core::Board;

constexpr int PINS = 1000;
constexpr int STATS_BOARDS = 100000;
constexpr int STATS_PINS = 100;

results::ResultsUrl url_in(const QTemporaryDir& dir) {
    return results::parse_results_url("sqlite:" + dir.filePath("results.sqlite"));
}

// A plan of 1000 pins and a board under test on which one pin in ten changed; curves of the
// simulated measurer's 100 points.
struct Plans {
    std::shared_ptr<const Board> reference;
    Board test;
};

const Plans& plans() {
    static const Plans made = [] {
        const tarvel::core::IVCurve curves[] = {fx::resistor_curve(1000), fx::diode_curve(0.6),
                                                fx::capacitor_curve(100e-9)};
        std::vector<std::vector<tarvel::core::Measurement>> reference;
        std::vector<std::vector<tarvel::core::Measurement>> test;
        for (int n = 0; n < PINS; ++n) {
            reference.push_back({fx::reference_measurement(curves[n % 3])});
            test.push_back(
                {fx::test_measurement(n % 10 == 3 ? fx::resistor_curve(8000) : curves[n % 3])});
        }
        return Plans{std::make_shared<const Board>(fx::board_of(reference)), fx::board_of(test)};
    }();
    return made;
}

void BM_WriteBoardTest(benchmark::State& state) {
    QTemporaryDir dir;
    results::ResultsStore store(url_in(dir));
    fx::SyntheticBoard board;
    board.pins = PINS;
    board.curve_points = 100;
    board.failing = {3, 13, 23};
    const results::BoardTest test = fx::synthetic_board_test(board);
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        results::BoardTest fresh = test;
        fresh.uid = QString::number(++k);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.record(fresh));
    }
    state.counters["MB"] = static_cast<double>(QFile(dir.filePath("results.sqlite")).size()) / 1e6 /
                           static_cast<double>(state.iterations());
}
BENCHMARK(BM_WriteBoardTest)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CompareExplainAndWriteBoardTest(benchmark::State& state) {
    QTemporaryDir dir;
    results::ResultsStore store(url_in(dir));
    const Plans& p = plans();
    for (auto _ : state) {
        const auto comparison = tarvel::appcore::report::compare_boards(*p.reference, p.test, 0.15);
        const results::BoardTest test = results::make_board_test(
            comparison,
            {"board.uzf", results::plan_hash(*p.reference), std::nullopt, "4711", "bench",
             QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc()});
        benchmark::DoNotOptimize(store.record(test));
    }
}
BENCHMARK(BM_CompareExplainAndWriteBoardTest)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HandOverToRecorder(benchmark::State& state) {
    QTemporaryDir dir;
    results::ResultsRecorder recorder(url_in(dir), dir.filePath("spool"), "bench");
    std::atomic<int> done{0};
    QObject::connect(&recorder, &results::ResultsRecorder::board_test_recorded, [&] { ++done; });
    int handed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        results::BoardTestRequest request{plans().reference,
                                          plans().test,
                                          "board.uzf",
                                          "4711",
                                          QDateTime::currentDateTimeUtc(),
                                          QDateTime::currentDateTimeUtc(),
                                          0.15};
        state.ResumeTiming();
        recorder.record(std::move(request));
        state.PauseTiming();
        ++handed;
        while (done < handed) {  // the next board starts once this one is written
            std::this_thread::yield();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HandOverToRecorder)->Unit(benchmark::kMicrosecond)->Iterations(10);

QString stats_database() {
    const QByteArray kept = qgetenv("TARVEL_RESULTS_BENCH_DB");
    return kept.isEmpty() ? QStringLiteral(TARVEL_BUILD_ROOT "/bench/results_stats.sqlite")
                          : QString::fromLocal8Bit(kept);
}

// One board in eight fails, on one or two of its pins, pin 42 most often; a board a minute
// over seventy days. The curves are of two points: the figures never read them, and a hundred
// points would make a database of 33 GB.
void fill_stats_database(results::ResultsStore& store, int from) {
    const QDateTime first(QDate(2026, 10, 1), QTime(6, 0), Qt::UTC);
    fx::SyntheticBoard board;
    board.pins = STATS_PINS;
    board.curve_points = 2;
    const results::BoardTest passed = fx::synthetic_board_test(board);
    for (int k = from; k < STATS_BOARDS; ++k) {
        results::BoardTest test = passed;
        if (k % 8 == 0) {
            board.failing = {42, k % STATS_PINS};
            test = fx::synthetic_board_test(board);
        }
        test.uid = QString::number(k);
        test.board = QString::number(100000 + k);
        test.plan_name = k % 5 == 0 ? QStringLiteral("other.uzf") : QStringLiteral("board.uzf");
        test.started = first.addSecs(60 * k);
        test.ended = test.started.addSecs(50);
        store.record(test);
        if (k % 10000 == 0) {
            std::fprintf(stderr, "results_bench: %d of %d board tests recorded\n", k, STATS_BOARDS);
        }
    }
}

void BM_StatsOver100000BoardTests(benchmark::State& state) {
    results::ResultsStore store(results::parse_results_url("sqlite:" + stats_database()));
    const int recorded = store.stats({}, 1).boards;
    if (recorded < STATS_BOARDS) {
        fill_stats_database(store, recorded);
    }
    for (auto _ : state) {
        const results::ResultsStats stats = store.stats({}, 20);
        state.counters["boards"] = stats.boards;
        state.counters["worst_pin_failures"] = stats.pins.front().failures;
    }
}
BENCHMARK(BM_StatsOver100000BoardTests)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StatsOfOnePlanSince(benchmark::State& state) {
    results::ResultsStore store(results::parse_results_url("sqlite:" + stats_database()));
    const results::ResultsFilter filter{QStringLiteral("board.uzf"), std::nullopt,
                                        QDateTime(QDate(2026, 11, 1), QTime(0, 0), Qt::UTC)};
    for (auto _ : state) {
        state.counters["boards"] = store.stats(filter, 20).boards;
    }
}
BENCHMARK(BM_StatsOfOnePlanSince)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);  // Qt SQL finds its drivers through it
    tarvel::core::set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
