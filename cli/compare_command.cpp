// tarvel-cli compare: the score of a test curve against a reference curve.

#include "appcore/compare_ivc.h"
#include "cli/command_parser.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/curve_input.h"
#include "cli/mode_options.h"
#include "cli/output_file.h"
#include "core/number_format.h"

namespace tarvel::cli {

// Settles the whole command line before it opens a curve, so a wrong mode or a double "-" ends
// with status 2 and no input read.
int run_compare(const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("tarvel-cli compare"),
        QStringLiteral("Scores the test curve against the reference curve with the noise "
                       "thresholds of the voltage and current modes, and prints the score (0 "
                       "for equal curves up to 1) and the whole percentage the main window "
                       "shows, such as \"0.1234 12%\"."));
    parser.add_positional(QStringLiteral("REF"),
                          QStringLiteral("reference curve: CSV as the plot exports it (its first "
                                         "curve) or a JSON measurement; - reads standard input"));
    parser.add_positional(QStringLiteral("TEST"), QStringLiteral("test curve, in either form"));
    // The options have to be declared before parse; voltage_option and current_option read the
    // parsed values back below and get the parser along with them.
    add_voltage_option(parser);
    add_current_option(parser);
    const ParsedCommand command = parser.parse(arguments);
    const appcore::Voltage voltage = voltage_option(parser, command.options);
    const appcore::Current current = current_option(parser, command.options);

    // Standard input can be read through only once: the first curve would use it up and leave
    // nothing for the second. Both indexes exist, since parse has refused any count other than
    // two.
    if (command.positionals[0] == STANDARD_STREAM && command.positionals[1] == STANDARD_STREAM) {
        parser.fail(QStringLiteral("standard input (-) can hold only one of REF and TEST"));
    }
    const core::IVCurve reference = read_curve_file(command.positionals[0]);
    const core::IVCurve test = read_curve_file(command.positionals[1]);
    // Always finite: a pair without a score is an error of compare_ivc.
    const double score = appcore::compare_ivc(reference, test, voltage, current);
    // The two calls fill %1 and then %2, and the last % is printed as it stands: 0.1234 and 12
    // give "0.1234 12%".
    print_result(QStringLiteral("%1 %2%\n")
                     .arg(QString::fromStdString(core::format_shortest(score)))
                     .arg(*appcore::score_percent(score)));
    // The score has no say in the exit status; curves that differ completely also end with 0.
    return 0;
}

}  // namespace tarvel::cli
