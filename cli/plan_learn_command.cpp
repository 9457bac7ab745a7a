// tarvel-cli plan learn: a reference plan with the curves of further known-good boards kept on
// each pin as its learnt samples, so that plan compare judges the pin against their spread.

#include <QFileInfo>

#include "appcore/count_text.h"
#include "appcore/report/learnt_samples.h"
#include "cli/command_parser.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/same_file.h"
#include "core/errors.h"
#include "core/filemanager/board_files.h"

namespace tarvel::cli {
namespace {

// Marked noreturn because it always throws; the message is built as a QString for its arguments
// and converted here for the exception.
[[noreturn]] void refuse(const QString& message) {
    throw ValueError(message.toStdString());
}

// Nothing is learnt from a board twice or from the reference itself, and no good board's plan
// is overwritten.
void check_paths(const QString& reference, const QStringList& good, const QString& output) {
    // Each good board is compared with the reference, with the good boards given before it and
    // with the output. The output is compared with the good boards only, not with the reference.
    for (int k = 0; k < good.size(); ++k) {
        if (same_file(good[k], reference)) {
            refuse(QStringLiteral("good board '%1' is the reference plan; a board is not learnt "
                                  "from itself")
                       .arg(good[k]));
        }
        // Looking only at earlier boards tests each pair once: for three boards these are 1 with
        // 0, then 2 with 0 and 2 with 1. The message names the later of the two.
        for (int j = 0; j < k; ++j) {
            if (same_file(good[k], good[j])) {
                refuse(QStringLiteral("good board '%1' is given twice; each board is learnt once")
                           .arg(good[k]));
            }
        }
        if (same_file(output, good[k])) {
            refuse(QStringLiteral("-o '%1' is the plan of good board '%2'; learning would "
                                  "overwrite it")
                       .arg(output, good[k]));
        }
    }
}

}  // namespace

// The paths are checked, all boards are loaded, the learnt board is made in memory, and only then
// is a file written. An exception on the way to the save therefore leaves the output path
// untouched.
int run_plan_learn(const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("tarvel-cli plan learn"),
        QStringLiteral(
            "Learns how much known-good boards differ, pin by pin. Writes the reference plan "
            "with the curves of the good boards kept on each pin as its learnt samples "
            "(replacing any it had); plan compare then fails a pin also when its resistance, "
            "capacitance or knee lies outside the good boards' spread. The good boards' plans "
            "are the reference plan measured on further good boards (plan scan --test or the "
            "window write them); pins are paired as plan compare pairs them. At least two good "
            "boards are needed. Nothing is written when a board's pins do not pair, when a "
            "curve was measured with other modes than the reference, holds points that are not "
            "finite or fails against the reference by the score. Prints the path written "
            "(\".uzf\" is appended when missing)."));
    parser.add_positional(QStringLiteral("REF"),
                          QStringLiteral("reference plan, measured on the known-good board"));
    parser.add_positional(QStringLiteral("GOOD"),
                          QStringLiteral("the plan measured on a further good board"),
                          CommandParser::Count::ONE_OR_MORE);
    parser.options().add_text({QStringLiteral("-o"), QStringLiteral("--output")},
                              QStringLiteral("output"), QStringLiteral("OUT"),
                              QStringLiteral("the .uzf archive to write"),
                              appcore::OptionParser::Arity::REQUIRED);
    const ParsedCommand command = parser.parse(arguments);
    // The option is registered as REQUIRED, which is why its value is used below without testing
    // for absence.
    const std::optional<QString> output = command.options.text(QStringLiteral("output"));
    const QString& reference_path = command.positionals.front();
    // The positionals arrive as one list with the reference in front: "REF A B" leaves A and B as
    // the good boards.
    const QStringList good_paths = command.positionals.mid(1);
    check_paths(reference_path, good_paths, *output);

    const core::Board reference = core::load_board_from_duza(reference_path.toStdString());
    std::vector<core::Board> boards;
    // Room for every board is taken at once, so that boards already loaded are not moved as the
    // vector grows.
    boards.reserve(static_cast<std::size_t>(good_paths.size()));
    for (const QString& path : good_paths) {
        boards.push_back(core::load_board_from_duza(path.toStdString()));
    }
    std::vector<appcore::report::GoodBoard> good;
    // This loop must stay apart from the loading: it stores pointers to elements of boards, and a
    // later push_back that reallocated the vector would leave them dangling. Index k joins each
    // board to the name of the file it came from.
    for (std::size_t k = 0; k < boards.size(); ++k) {
        good.push_back({QFileInfo(good_paths[static_cast<int>(k)]).fileName(), &boards[k]});
    }
    // The result is a board of its own; the loaded reference is const and stays as it was read.
    const core::Board learnt = appcore::report::learn_from_good_boards(reference, good);
    // The path returned is the one printed, as it can differ from the argument: "out" is written
    // with ".uzf" appended.
    const std::string written = core::save_board_to_duza(output->toStdString(), learnt);
    // Counted over the learnt board, so an element without pins adds nothing.
    std::size_t pins = 0;
    for (const core::Element& element : learnt.elements) {
        pins += element.pins.size();
    }
    // The counts go to standard error and the path alone to standard output, so a script can take
    // the output as the file name.
    print_progress(QStringLiteral("learnt %1 from %2")
                       .arg(appcore::count_text(pins, "pin", "pins"),
                            appcore::count_text(good.size(), "good board", "good boards")));
    print_result(QString::fromStdString(written) + QLatin1Char('\n'));
    return 0;
}

}  // namespace tarvel::cli
