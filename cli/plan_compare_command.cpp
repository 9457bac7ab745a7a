// tarvel-cli plan compare: a board under test against its known-good board, pin by pin, with
// a summary, a CSV and an HTML report.

#include <QFileInfo>
#include <QRegularExpression>

#include "appcore/report/board_comparison.h"
#include "appcore/report/report_csv.h"
#include "appcore/report/report_html.h"
#include "cli/command_parser.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/output_file.h"
#include "cli/results_options.h"
#include "cli/same_file.h"
#include "core/errors.h"
#include "core/filemanager/board_files.h"

namespace tarvel::cli {
namespace {

// Exit statuses beside 0 (every pin passed), 1 (the work failed) and 2 (command line).
constexpr int SOME_PIN_FAILED = 3;
// Given only when no pin failed, because the failed count is tested first: 1 failed and 5 not
// comparable pins end in status 3, not 4.
constexpr int SOME_PIN_NOT_COMPARED = 4;

// Each key serves both to register an option and to read it back, so a changed key must be the
// same on both sides.
const QString THRESHOLD = QStringLiteral("threshold");
const QString HTML = QStringLiteral("html");
const QString CSV = QStringLiteral("csv");
const QString ALL_PLOTS = QStringLiteral("all_plots");

// "15", "15%" or "12.5 %": a percentage from 0 to 100, as a fraction.
double threshold_option(const CommandParser& parser, const appcore::ParsedOptions& options) {
    // The default is already a fraction, so it is returned as it is; only a percentage typed by
    // the user is divided by 100.
    const std::optional<QString> text = options.text(THRESHOLD);
    if (!text) {
        return appcore::report::default_threshold();
    }
    QString number = text->trimmed();
    // The outer blanks are gone by now, so the sign is the last character. One sign is taken off:
    // "12.5 %" becomes "12.5 ", is trimmed again and gives 0.125, while "15%%" leaves "15%", which
    // is no number and is refused.
    if (number.endsWith(QLatin1Char('%'))) {
        number.chop(1);
    }
    bool ok = false;
    const double percent = number.trimmed().toDouble(&ok);
    if (!ok || !(percent >= 0 && percent <= 100)) {
        parser.fail(QStringLiteral("argument --threshold: invalid percentage: '%1' (a number "
                                   "from 0 to 100)")
                        .arg(*text));
    }
    return percent / 100;
}

// A report never replaces a plan it reports on, and the two reports never share a file or
// standard output.
void check_report_paths(const QString& reference, const QString& test,
                        const std::optional<QString>& csv, const std::optional<QString>& html) {
    // Each option is paired with a pointer to its optional path, so the message can name the
    // option at fault without copying the paths.
    for (const auto& [option, report] : {std::pair{"--csv", &csv}, {"--html", &html}}) {
        // Neither a missing option nor "-" names a file, so there is nothing to compare with the
        // plans.
        if (!*report || **report == STANDARD_STREAM) {
            continue;
        }
        for (const auto& [plan, input] : {std::pair{"reference", &reference}, {"test", &test}}) {
            if (same_file(**report, *input)) {
                throw ValueError(QStringLiteral("%1 '%2' is the %3 plan; the report would "
                                                "overwrite it")
                                     .arg(QLatin1String(option), **report, QLatin1String(plan))
                                     .toStdString());
            }
        }
    }
    // The two equality tests agree only if both reports go to standard output or both go to files.
    // Two "-" clash at once; two files clash if same_file says so. With "-" and "a.html" the tests
    // differ, so the pair passes and "-" never reaches same_file as a path.
    if (csv && html && (*csv == STANDARD_STREAM) == (*html == STANDARD_STREAM) &&
        (*csv == STANDARD_STREAM || same_file(*csv, *html))) {
        throw ValueError(
            QStringLiteral("--csv and --html name the same file '%1'").arg(*html).toStdString());
    }
}

// Every line of the text ends in a newline. The caller prints it whole as the result or splits it
// at the newlines for standard error, so a line must not hold a newline of its own.
QString summary(const appcore::report::BoardComparison& comparison) {
    // The bracket appears only when there is something to count, such as "40 passed (2 with a
    // difference), 1 failed"; those pins are part of the passed ones, not added to them.
    const QString differing =
        comparison.passed_with_difference > 0
            ? QStringLiteral(" (%1 with a difference)").arg(comparison.passed_with_difference)
            : QString();
    // The threshold is a fraction and is shown as a percentage. Six significant digits hide the
    // rounding of the product, so 0.07 prints as 7. The last percent sign of the pattern is
    // literal.
    QString text = QStringLiteral("%1 passed%2, %3 failed, %4 not comparable (pass below %5%)\n")
                       .arg(comparison.passed)
                       .arg(differing)
                       .arg(comparison.failed)
                       .arg(comparison.not_comparable)
                       .arg(QString::number(100 * comparison.threshold, 'g', 6));
    // Notes name elements as the plans do; control characters could drive the terminal.
    static const QRegularExpression CONTROL(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    // The removed characters include the newline, so one note stays one line. The removal works on
    // a copy, as the notes are const here and the reports keep their own text.
    for (const QString& note : comparison.notes + comparison.shape_notes) {
        text += QStringLiteral("note: ") + QString(note).remove(CONTROL) + QLatin1Char('\n');
    }
    return text;
}

}  // namespace

// Options and paths are checked first, then both plans are loaded and compared, and the one
// comparison feeds the CSV, the page, the summary, the record and the exit status. Whatever
// changes the comparison must therefore come before the first report is written.
int run_plan_compare(const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("tarvel-cli plan compare"),
        QStringLiteral(
            "Compares a board under test with its known-good board pin by pin. Elements are "
            "paired by name, pins by multiplexer output, else by board coordinates, and by "
            "order only where the plans give neither; each test pin's curve (its test measurement, "
            "or the "
            "reference measurement of a plan written on the board under test) is scored against "
            "the reference pin's curve with the thresholds of the pin's modes, passes below the "
            "threshold, and its difference is explained. A pin on which good boards were learnt "
            "(plan learn) fails also when its resistance, capacitance or knee lies outside their "
            "spread. Prints the numbers of pins passed (and "
            "of those whose curves name a difference), failed and not comparable, and how the "
            "plans' shapes differ. Elements and pins are "
            "counted from 1. Exit status 0 when every pin passed, 3 when a pin failed, 4 when "
            "none failed but a pin could not be compared, 1 when the work fails."));
    parser.add_positional(QStringLiteral("REF"),
                          QStringLiteral("reference plan, measured on the known-good board"));
    parser.add_positional(QStringLiteral("TEST"),
                          QStringLiteral("test plan, measured on the board under test"));
    parser.options().add_text({QStringLiteral("--threshold")}, THRESHOLD, QStringLiteral("PERCENT"),
                              QStringLiteral("a pin passes when its score is below this "
                                             "percentage (default %1)")
                                  .arg(100 * appcore::report::default_threshold()),
                              appcore::OptionParser::Arity::EXACTLY_ONE);
    parser.options().add_text({QStringLiteral("--html")}, HTML, QStringLiteral("FILE"),
                              QStringLiteral("write the report as an HTML page (- for standard "
                                             "output)"),
                              appcore::OptionParser::Arity::EXACTLY_ONE);
    parser.options().add_flag({QStringLiteral("--all-plots")}, ALL_PLOTS,
                              QStringLiteral("draw the curves of every compared pin in the HTML "
                                             "page, not only of the failing ones"));
    parser.options().add_text({QStringLiteral("--csv")}, CSV, QStringLiteral("FILE"),
                              QStringLiteral("write one CSV row per pin (- for standard output)"),
                              appcore::OptionParser::Arity::EXACTLY_ONE);
    // These options have to be registered before the parse, since record_request reads them from
    // its result.
    add_record_options(parser);
    const ParsedCommand command = parser.parse(arguments);
    // The options are judged before a plan is opened, so a mistake on the command line is reported
    // without waiting for the files.
    const double threshold = threshold_option(parser, command.options);
    const std::optional<RecordRequest> record = record_request(parser, command.options);
    // Taken before the plans are loaded, this time goes into the record as the start of the board
    // test.
    const QDateTime started = QDateTime::currentDateTimeUtc();

    // Both references point into command, which stays alive until the function ends.
    const QString& reference_path = command.positionals[0];
    const QString& test_path = command.positionals[1];
    const std::optional<QString> csv = command.options.text(CSV);
    const std::optional<QString> html = command.options.text(HTML);
    // Run before loading and writing, so a clash of paths leaves the files as they were.
    check_report_paths(reference_path, test_path, csv, html);
    const core::Board reference = core::load_board_from_duza(reference_path.toStdString());
    const core::Board test = core::load_board_from_duza(test_path.toStdString());
    appcore::report::BoardComparison comparison =
        appcore::report::compare_boards(reference, test, threshold);
    // Comparing a plan with itself is allowed and only noted. The note has to be added before the
    // reports and the summary are made from the comparison.
    if (same_file(reference_path, test_path)) {
        appcore::report::note_same_file(comparison);
    }

    if (csv) {
        write_output_file(*csv, appcore::report::report_csv(comparison).toUtf8());
    }
    if (html) {
        // The page is given bare file names, "ref.uzf" for "boards/ref.uzf", so it does not show
        // where the plans lay.
        const appcore::report::ReportPage page{QFileInfo(reference_path).fileName(),
                                               QFileInfo(test_path).fileName(),
                                               command.options.flag(ALL_PLOTS)};
        write_output_file(*html,
                          appcore::report::report_html(comparison, reference.image, page).toUtf8());
    }
    // A report on standard output is the result there; the summary makes way for it.
    if (csv == STANDARD_STREAM || html == STANDARD_STREAM) {
        // print_progress is given one line at a time without its newline. Skipping empty parts
        // drops the empty piece that the split leaves after the last newline.
        for (const QString& line :
             summary(comparison).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            print_progress(line);
        }
    } else {
        print_result(summary(comparison));
    }
    // A record that was asked for and failed gives 1 even if pins failed too, as this test comes
    // before the counts. The reports and the summary are out by then. The record is handed a
    // pointer to the reference board, which outlives the call.
    if (!record_if_asked(record, comparison, {reference_path, &reference, started})) {
        return 1;
    }
    // Failure outranks a missing comparison, so a caller that sees 4 knows that no pin failed.
    if (comparison.failed > 0) {
        return SOME_PIN_FAILED;
    }
    return comparison.not_comparable > 0 ? SOME_PIN_NOT_COMPARED : 0;
}

}  // namespace tarvel::cli
