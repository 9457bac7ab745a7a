// A program that records board tests as an instrument does, for the tests that run several at
// once against one server: results_writer URL COUNT PINS LABEL records COUNT board tests of
// PINS pins, labelled LABEL-0, LABEL-1, ..., and prints "recorded K" or "spooled K" for each.
// The spool is the user's (XDG_DATA_HOME).

#include <QCoreApplication>
#include <cstdio>

#include "appcore/results/results_destination.h"
#include "core/errors.h"
#include "tests/appcore/results/results_fixtures.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: results_writer URL COUNT PINS LABEL\n");
        return 2;
    }
    namespace results = tarvel::appcore::results;
    results::ResultsDestination destination(results::parse_results_url(arguments[1]),
                                            results::default_spool_directory());
    tarvel::test::SyntheticBoard board;
    board.pins = arguments[3].toInt();
    board.curve_points = 10;
    board.failing = {1};
    const int count = arguments[2].toInt();
    for (int k = 0; k < count; ++k) {
        board.board = QStringLiteral("%1-%2").arg(arguments[4]).arg(k);
        board.started = QDateTime::currentDateTimeUtc();
        try {
            const results::RecordOutcome outcome =
                destination.record(tarvel::test::synthetic_board_test(board));
            std::printf("%s %d\n", outcome.id ? "recorded" : "spooled", k);
        } catch (const std::exception& error) {
            std::printf("lost %d: %s\n", k, tarvel::error_text(error).c_str());
            return 1;
        }
        std::fflush(stdout);
    }
    return 0;
}
