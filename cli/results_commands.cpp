// tarvel-cli results list|show|stats|sync: the recorded board tests, one board test's pins and
// report, the figures of a line, and sending the spooled board tests to their server.

#include <QDate>

#include "appcore/report/report_csv.h"
#include "appcore/report/report_html.h"
#include "appcore/results/results_destination.h"
#include "appcore/results/results_report.h"
#include "appcore/results/stats_html.h"
#include "cli/command_parser.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/output_file.h"
#include "cli/results_options.h"
#include "cli/results_output.h"
#include "cli/same_file.h"

namespace tarvel::cli {
namespace {

namespace results = appcore::results;

// The pins `results stats` names, worst first.
constexpr int MOST_FAILING_PINS = 20;

// These are the keys under which options are registered and read back, not the words typed on the
// command line.
const QString PLAN = QStringLiteral("plan");
const QString BOARD = QStringLiteral("board");
const QString SINCE = QStringLiteral("since");
const QString FORMAT = QStringLiteral("format");
const QString CSV = QStringLiteral("csv");
const QString HTML = QStringLiteral("html");
const QString LIMIT = QStringLiteral("limit");

// A report on standard output is the result there; the text makes way for it, on standard
// error.
void print_beside_reports(const QString& text,
                          std::initializer_list<std::optional<QString>> reports) {
    // An option that was not given is an empty optional, which never equals "-", so callers can
    // pass their options on untested. The return after the first match keeps the text from being
    // printed twice.
    for (const std::optional<QString>& report : reports) {
        if (report == STANDARD_STREAM) {
            for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                print_progress(line);
            }
            return;
        }
    }
    // Reached when no report claimed standard output, so the text itself is the result.
    print_result(text);
}

// by_board must be the same here and in filter_option for one command; otherwise an option would
// be read that was never registered, or offered and then ignored.
void add_filter_options(CommandParser& parser, bool by_board) {
    parser.options().add_text({QStringLiteral("--plan")}, PLAN, QStringLiteral("NAME"),
                              QStringLiteral("only board tests of the plan with this file name"));
    if (by_board) {
        parser.options().add_text({QStringLiteral("--board")}, BOARD, QStringLiteral("LABEL"),
                                  QStringLiteral("only board tests of the board with this label"));
    }
    parser.options().add_text({QStringLiteral("--since")}, SINCE, QStringLiteral("DATE"),
                              QStringLiteral("only board tests started at or after DATE "
                                             "(2027-01-02 or 2027-01-02T08:00, local time)"));
}

// A day means its local midnight; a time without an offset is local time.
QDateTime since_option(const CommandParser& parser, const QString& text) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid()) {
        // startOfDay gives the first moment that exists on that day, which matters where a change
        // of the clocks skips midnight.
        return date.startOfDay();
    }
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    // The message quotes the text as typed. The return below it relies on fail not coming back, as
    // time is invalid here.
    if (!time.isValid()) {
        parser.fail(QStringLiteral("argument --since: invalid date: '%1' (such as 2027-01-02 "
                                   "or 2027-01-02T08:00)")
                        .arg(text));
    }
    return time;
}

// A condition that was not given stays empty in the filter. results stats relies on this when it
// words the title of its page.
results::ResultsFilter filter_option(const CommandParser& parser,
                                     const appcore::ParsedOptions& options, bool by_board) {
    results::ResultsFilter filter;
    filter.plan = options.text(PLAN);
    if (by_board) {
        filter.board = options.text(BOARD);
    }
    if (const std::optional<QString> since = options.text(SINCE)) {
        filter.since = since_option(parser, *since);
    }
    return filter;
}

// The first entry of formats is the default. The comparison is exact, so "JSON" is refused, and
// for results stats the message then offers "text, json".
QString format_option(const CommandParser& parser, const appcore::ParsedOptions& options,
                      const QStringList& formats) {
    const QString format = options.text(FORMAT).value_or(formats.front());
    if (!formats.contains(format)) {
        parser.fail(QStringLiteral("argument --format: invalid choice: '%1' (choose from %2)")
                        .arg(format, formats.join(QStringLiteral(", "))));
    }
    return format;
}

// Takes the same list as format_option, so the help, the default and the check agree as long as a
// command passes one list to both.
void add_format_option(CommandParser& parser, const QStringList& formats) {
    parser.options().add_text(
        {QStringLiteral("--format")}, FORMAT, QStringLiteral("FORMAT"),
        QStringLiteral("%1 (default %2)").arg(formats.join(QStringLiteral(", ")), formats.front()));
}

}  // namespace

// All options are checked before the store is opened, so a wrong format, date or limit is reported
// without touching the recorded tests.
int run_results_list(const QStringList& arguments) {
    CommandParser parser(QStringLiteral("tarvel-cli results list"),
                         QStringLiteral("Prints one line per recorded board test, newest first: "
                                        "id, start, verdict, failed pins of all pins, plan and "
                                        "board. JSON gives a list of objects with id, plan, "
                                        "board, started, verdict and failed_pins among others."));
    add_filter_options(parser, true);
    // The order counts: the first is the default, and the choice of the writer below goes by
    // position.
    const QStringList formats = {QStringLiteral("text"), QStringLiteral("csv"),
                                 QStringLiteral("json")};
    add_format_option(parser, formats);
    parser.options().add_integer({QStringLiteral("--limit")}, LIMIT, QStringLiteral("N"),
                                 QStringLiteral("only the newest N board tests"));
    add_results_option(parser);
    const ParsedCommand command = parser.parse(arguments);
    const QString format = format_option(parser, command.options, formats);
    const results::ResultsFilter filter = filter_option(parser, command.options, true);
    // Without the option the value stays empty and is passed on like that; 0 and negative numbers
    // are refused rather than taken as "no limit".
    const std::optional<int> limit = command.options.integer(LIMIT);
    if (limit && *limit < 1) {
        parser.fail(QStringLiteral("argument --limit: a number of at least 1, not %1").arg(*limit));
    }
    results::ResultsStore store(results_url_option(parser, command.options));
    const std::vector<results::BoardTestSummary> tests = store.list(filter, limit);
    // The format was checked against the list, so what is neither the first nor the second can
    // only be the third, JSON.
    print_result(format == formats[0]   ? list_text(tests)
                 : format == formats[1] ? list_csv(tests)
                                        : list_json(tests));
    return 0;
}

// The stored test is turned back into a comparison, so the CSV and the page come from the same
// writers that plan compare uses. The files are written first and the text is printed last.
int run_results_show(const QStringList& arguments) {
    CommandParser parser(QStringLiteral("tarvel-cli results show"),
                         QStringLiteral("Prints a recorded board test pin by pin, and writes its "
                                        "report, made again from the recorded curves, as CSV "
                                        "or as an HTML page."));
    parser.add_positional(QStringLiteral("ID"), QStringLiteral("the board test's id"));
    parser.options().add_text({QStringLiteral("--csv")}, CSV, QStringLiteral("FILE"),
                              QStringLiteral("write one CSV row per pin (- for standard output)"));
    parser.options().add_text({QStringLiteral("--html")}, HTML, QStringLiteral("FILE"),
                              QStringLiteral("write the report as an HTML page (- for standard "
                                             "output)"));
    add_results_option(parser);
    const ParsedCommand command = parser.parse(arguments);
    bool ok = false;
    // toLongLong returns 0 for text that is no number or does not fit into 64 bits, with ok set to
    // false. The parsed id must also be positive, so "0" is refused as well.
    const qint64 id = command.positionals[0].toLongLong(&ok);
    if (!ok || id <= 0) {
        parser.fail(QStringLiteral("argument ID: invalid id: '%1'").arg(command.positionals[0]));
    }
    const std::optional<QString> csv = command.options.text(CSV);
    const std::optional<QString> html = command.options.text(HTML);
    // Equal texts are caught first, which covers "-" given twice without asking about files;
    // same_file is then left with paths that are spelt differently.
    if (csv && html && (*csv == *html || same_file(*csv, *html))) {
        parser.fail(QStringLiteral("--csv and --html name the same file '%1'").arg(*csv));
    }
    results::ResultsStore store(results_url_option(parser, command.options));
    const results::BoardTest test = store.load(id);
    // Both reports are made from this one comparison, so they cannot disagree with each other.
    const appcore::report::BoardComparison comparison = results::comparison_of(test);
    if (csv) {
        write_output_file(*csv, appcore::report::report_csv(comparison).toUtf8());
    }
    // The photograph comes from the recorded test itself, so the plan file is not needed to make
    // the page again.
    if (html) {
        write_output_file(*html, appcore::report::report_html(comparison, test.plan_image,
                                                              results::report_page_of(test))
                                     .toUtf8());
    }
    // The text goes to standard output unless one of the two reports took it. At most one can, as
    // a second "-" was refused above.
    print_beside_reports(board_test_text(id, test), {csv, html});
    return 0;
}

// One set of figures, taken from the store once, feeds both the page and the printed text or JSON,
// so the two always show the same state.
int run_results_stats(const QStringList& arguments) {
    CommandParser parser(QStringLiteral("tarvel-cli results stats"),
                         QStringLiteral("Prints the boards tested, passed, failed and not "
                                        "complete, the yield and the pins that fail most, "
                                        "worst first. JSON gives an object with boards, passed, "
                                        "failed, yield (0 to 1) and pins (element, pin and "
                                        "failures, counted from 1). The HTML page draws the "
                                        "yield per day and, for one plan, the failing pins on "
                                        "its photograph."));
    // No --board here, and filter_option below is told the same.
    add_filter_options(parser, false);
    const QStringList formats = {QStringLiteral("text"), QStringLiteral("json")};
    add_format_option(parser, formats);
    parser.options().add_text({QStringLiteral("--html")}, HTML, QStringLiteral("FILE"),
                              QStringLiteral("write the figures as an HTML page (- for standard "
                                             "output)"));
    add_results_option(parser);
    const ParsedCommand command = parser.parse(arguments);
    const QString format = format_option(parser, command.options, formats);
    const results::ResultsFilter filter = filter_option(parser, command.options, false);
    results::ResultsStore store(results_url_option(parser, command.options));
    // The number of pins is limited in the query, so the limit holds for the page as well as for
    // the text and the JSON.
    const results::ResultsStats stats = store.stats(filter, MOST_FAILING_PINS);
    // The title repeats the filter so that a saved page tells what it covers: "--plan a.uzf
    // --since 2027-01-02" gives "plan a.uzf, since 2027-01-02T00:00:00" where the day begins at
    // midnight.
    if (const std::optional<QString> html = command.options.text(HTML)) {
        QString title = filter.plan ? QStringLiteral("plan %1").arg(*filter.plan)
                                    : QStringLiteral("every plan");
        if (filter.since) {
            title += QStringLiteral(", since %1").arg(filter.since->toString(Qt::ISODate));
        }
        write_output_file(*html, results::stats_html(stats, title).toUtf8());
    }
    // If the page goes to standard output, the figures move to standard error line by line, in
    // JSON too, so the page is not mixed with them.
    print_beside_reports(format == formats[0] ? stats_text(stats) : stats_json(stats),
                         {command.options.text(HTML)});
    return 0;
}

// The destination joins the server's address with the local spool; one sync call tries to send
// what waits there and reports both counts along with a possible problem.
int run_results_sync(const QStringList& arguments) {
    CommandParser parser(QStringLiteral("tarvel-cli results sync"),
                         QStringLiteral("Sends the board tests that a server did not take, kept "
                                        "in the local spool, to the server, oldest first; each "
                                        "is recorded once however often it is sent. Prints how "
                                        "many were sent and how many still wait. Exit status 1 "
                                        "when some could not be sent."));
    add_results_option(parser);
    const ParsedCommand command = parser.parse(arguments);
    results::ResultsDestination destination(results_url_option(parser, command.options),
                                            results::default_spool_directory());
    const results::SyncOutcome outcome = destination.sync();
    // The counts are printed before the problem is looked at, so they appear also when sending
    // broke off halfway.
    print_result(QStringLiteral("%1 sent, %2 waiting\n").arg(outcome.sent).arg(outcome.waiting));
    // The text of the problem decides the exit status, not the number still waiting.
    if (!outcome.problem.isEmpty()) {
        print_failure(outcome.problem);
        return 1;
    }
    return 0;
}

}  // namespace tarvel::cli
