/*
 * Defines the command-line options for the results database and stores a finished board comparison
 * there. A command registers the options, parses its arguments, passes the parsed values to
 * record_request, and after the test hands the returned request to record_if_asked. Without
 * --record the request is empty and that last step succeeds without doing anything. Wrong option
 * use ends in the parser's failure path, while trouble in storing the test is printed and returned
 * as false.
 */
#include "cli/results_options.h"

#include <QFileInfo>

#include "appcore/results/plan_hash.h"
#include "appcore/results/results_destination.h"
#include "cli/console.h"
#include "core/errors.h"

namespace tarvel::cli {
namespace {

namespace results = appcore::results;

// Keys under which the parser keeps the values. record_request also prints BOARD, INSTRUMENT and
// RESULTS after "--" in its error message, so those keys have to stay equal to the option
// spellings.
const QString RESULTS = QStringLiteral("results");
const QString RECORD = QStringLiteral("record");
const QString BOARD = QStringLiteral("board");
const QString INSTRUMENT = QStringLiteral("instrument");

}  // namespace

void add_results_option(CommandParser& parser) {
    parser.options().add_text({QStringLiteral("--results")}, RESULTS, QStringLiteral("URL"),
                              QStringLiteral("the results database: \"sqlite:PATH\" or "
                                             "\"postgresql://user@host/database\", the password "
                                             "from PGPASSFILE or a service file (default "
                                             "sqlite:$XDG_DATA_HOME/tarvel-k/results.sqlite)"));
}

// parser.fail must not return: the catch branch has no value to give back.
results::ResultsUrl results_url_option(const CommandParser& parser,
                                       const appcore::ParsedOptions& options) {
    try {
        // The default goes through the same parsing as a typed URL, so a ValueError from either
        // one is reported against --results.
        return results::parse_results_url(
            options.text(RESULTS).value_or(results::default_results_url()));
    } catch (const ValueError& error) {
        parser.fail(QStringLiteral("argument --results: %1").arg(error.what()));
    }
}

void add_record_options(CommandParser& parser) {
    parser.options().add_flag({QStringLiteral("--record")}, RECORD,
                              QStringLiteral("record the board test in the results database"));
    parser.options().add_text({QStringLiteral("--board")}, BOARD, QStringLiteral("LABEL"),
                              QStringLiteral("the board's label, such as its serial number, "
                                             "for --record"));
    parser.options().add_text({QStringLiteral("--instrument")}, INSTRUMENT, QStringLiteral("NAME"),
                              QStringLiteral("the tester's name for --record (default: the host "
                                             "name)"));
    add_results_option(parser);
}

std::optional<RecordRequest> record_request(const CommandParser& parser,
                                            const appcore::ParsedOptions& options) {
    if (!options.flag(RECORD)) {
        // An option that only matters for recording is refused instead of silently ignored:
        // "--board A7" alone gives "argument --board: only with --record".
        for (const QString& option : {BOARD, INSTRUMENT, RESULTS}) {
            if (options.text(option)) {
                parser.fail(QStringLiteral("argument --%1: only with --record").arg(option));
            }
        }
        return std::nullopt;
    }
    // The values follow the field order of RecordRequest. A malformed --results URL fails here,
    // before the caller gets a request to act on.
    return RecordRequest{options.text(BOARD).value_or(QString()),
                         options.text(INSTRUMENT).value_or(results::host_instrument_name()),
                         results_url_option(parser, options)};
}

// With a request present, board.plan must point to a live plan, because it is dereferenced for the
// hash and the image.
bool record_if_asked(const std::optional<RecordRequest>& request,
                     const appcore::report::BoardComparison& comparison, const TestedBoard& board) {
    if (!request) {
        return true;
    }
    // Only the file name of the plan is kept, so "/data/plans/a.json" becomes "a.json". The end
    // time is the moment of this call, so call it as soon as the test is over.
    const results::BoardTest test = results::make_board_test(
        comparison,
        {QFileInfo(board.plan_path).fileName(), results::plan_hash(*board.plan), board.plan->image,
         request->board, request->instrument, board.started, QDateTime::currentDateTimeUtc()});
    try {
        // Constructed inside the try so that a destination that cannot be set up is reported like
        // a failed recording.
        results::ResultsDestination destination(request->url, results::default_spool_directory());
        const results::RecordOutcome outcome = destination.record(test);
        // An id means the database has the test; without one the outcome carries the problem and
        // the number of tests waiting in the spool. Both cases return true.
        if (outcome.id) {
            print_progress(QStringLiteral("recorded as board test %1 in %2")
                               .arg(*outcome.id)
                               .arg(destination.url().display()));
        } else {
            print_progress(QStringLiteral("warning: %1; the board test is kept in the spool "
                                          "(%2 waiting) and sent with the next one or by "
                                          "\"tarvel-cli results sync\"")
                               .arg(outcome.problem)
                               .arg(outcome.waiting));
        }
        return true;
    } catch (const std::exception& error) {
        print_failure(QStringLiteral("the board test was not recorded: %1")
                          .arg(QString::fromStdString(error_text(error))));
        return false;
    }
}

}  // namespace tarvel::cli
