#pragma once

// The options of the commands that record or read board tests: --results URL, and --record
// with --board LABEL on the commands that test a board.

#include "appcore/report/board_comparison.h"
#include "appcore/results/board_test.h"
#include "appcore/results/results_url.h"
#include "cli/command_parser.h"

namespace tarvel::cli {

void add_results_option(CommandParser& parser);
// The given URL or the default; a malformed one fails the command line.
appcore::results::ResultsUrl results_url_option(const CommandParser& parser,
                                                const appcore::ParsedOptions& options);

void add_record_options(CommandParser& parser);

// What --record asks for.
struct RecordRequest {
    QString board;       // the label; empty when not given
    QString instrument;  // the host name unless given
    appcore::results::ResultsUrl url;
};

// Absent without --record; --board or --results without it fail the command line.
std::optional<RecordRequest> record_request(const CommandParser& parser,
                                            const appcore::ParsedOptions& options);

// The board under test, as --record keeps it.
struct TestedBoard {
    QString plan_path;
    const core::Board* plan;  // the reference plan
    QDateTime started;
};

// Records the comparison when asked and says where on standard error. False, with the reason
// printed, when the board test could not be kept anywhere; a server that did not take it is
// not a failure: the spool keeps it.
bool record_if_asked(const std::optional<RecordRequest>& request,
                     const appcore::report::BoardComparison& comparison, const TestedBoard& board);

}  // namespace tarvel::cli
