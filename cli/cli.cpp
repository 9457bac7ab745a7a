/*
 * Walks the argument list down a tree of command groups: each group takes the first argument,
 * finds the entry of that name and calls its function with the rest. An entry's function is either
 * a command's own or one that builds a further group, so "plan info board.uzf" passes two groups
 * before the work starts. Help, version and command line errors leave any depth as an
 * OptionParserExit. The outermost call catches it and turns it into an exit status, as it does for
 * the errors of the work itself.
 */
#include "cli/cli.h"

#include <functional>
#include <vector>

#include "appcore/option_parser.h"
#include "appcore/version.h"
#include "cli/command_parser.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "core/errors.h"
#include "core/log.h"

namespace tarvel::cli {
namespace {

// Matched only in full, unlike --help, and without a short form, since -v means verbose here.
const QString VERSION = QStringLiteral("--version");

// One entry of a group. The function gets the arguments after the name, so a nested group and a
// plain command look the same to the caller.
struct Command {
    QString name;
    QString summary;
    std::function<int(const QStringList&)> run;
};

// A command made of named commands, such as the program itself or "plan".
class CommandGroup {
  public:
    CommandGroup(QString program, QString description, std::vector<Command> commands)
        : program_(std::move(program)),
          description_(std::move(description)),
          commands_(std::move(commands)) {}

    // Handles the first argument only. For "-v plan info board.uzf" the -v turns logging on and
    // the method calls itself with "plan info board.uzf"; "plan" then matches, and its function
    // receives "info board.uzf".
    int run(const QStringList& arguments) const {
        // Also reached by recursion when -v stands alone: nothing is left after it, which is an
        // error with status 2.
        if (arguments.isEmpty()) {
            fail(QStringLiteral("a command is required (choose from %1)").arg(choices()));
        }
        const QString& first = arguments.front();
        if (first == VERSION) {
            throw appcore::OptionParserExit(
                0, QStringLiteral("tarvel-cli %1\n").arg(QLatin1String(appcore::version)));
        }
        // Takes effect before the command is known and stays on for whatever runs next. A -v after
        // the command's name is not seen here; it travels on with that command's arguments.
        if (first == QLatin1String("-v") || first == VERBOSE) {
            core::set_info_logging(true);
            return run(arguments.mid(1));
        }
        // Abbreviations such as "--h" and "--he" count as help. The length test is needed because
        // an empty argument, "-" and "--" are prefixes of "--help" too.
        if (first == QLatin1String("-h") ||
            (first.size() > 2 && QStringLiteral("--help").startsWith(first))) {
            throw appcore::OptionParserExit(0, help());
        }
        // Names must match exactly; a shortened command name ends in the invalid choice error
        // below.
        for (const Command& command : commands_) {
            if (command.name == first) {
                return command.run(arguments.mid(1));
            }
        }
        // Tested after the commands, and only to choose the better message: "-x" is reported as an
        // option, while a lone "-" is one character long and counts as a wrong command name.
        if (first.size() > 1 && first.startsWith(QLatin1Char('-'))) {
            fail(QStringLiteral("unrecognized arguments: %1").arg(first));
        }
        // Both texts are filled in by one call, so a "%2" typed by the user is printed as it is
        // and not replaced by the choices. No return follows, since fail never comes back.
        fail(QStringLiteral("invalid choice: '%1' (choose from %2)").arg(first, choices()));
    }

  private:
    QString choices() const {
        QStringList names;
        for (const Command& command : commands_) {
            names << command.name;
        }
        return names.join(QStringLiteral(", "));
    }

    QString usage() const {
        return QStringLiteral("usage: %1 [-h] [--version] [-v] COMMAND ...\n").arg(program_);
    }

    QString help() const {
        // The usage comes first here and in fail, so help and errors open with the same line.
        QString text =
            usage() + QLatin1Char('\n') + description_ + QStringLiteral("\n\ncommands:\n");
        for (const Command& command : commands_) {
            // Pads the name to ten columns but never cuts it: "validate" is followed by two
            // spaces, while a name of ten letters or more would touch its summary.
            text += QStringLiteral("  %1%2\n").arg(command.name.leftJustified(10), command.summary);
        }
        text += QStringLiteral(
            "\noptions:\n"
            "  -h, --help     show this help message and exit\n"
            "  --version      show the program's version number and exit\n"
            "  -v, --verbose  show the log's INFO lines on standard error as well\n\n");
        text +=
            QStringLiteral("Run \"%1 COMMAND -h\" for the options of a command.\n").arg(program_);
        return text;
    }

    // Ends the group with status 2. The message follows the group's full name, as in "tarvel-cli
    // plan: error: a command is required".
    [[noreturn]] void fail(const QString& message) const {
        throw appcore::OptionParserExit(
            2, usage() + program_ + QStringLiteral(": error: ") + message + QLatin1Char('\n'));
    }

    // The whole command prefix as typed, such as "tarvel-cli plan", because the usage, the errors
    // and the closing help hint print it unchanged.
    QString program_;
    QString description_;
    std::vector<Command> commands_;
};

// Receives the arguments after "plan" and builds its group anew on each call. The group's own
// options work at this level too, so "tarvel-cli plan --version" prints the version. Its exits
// pass through here uncaught, up to run_cli.
int run_plan(const QStringList& arguments) {
    const CommandGroup plan(
        QStringLiteral("tarvel-cli plan"),
        QStringLiteral("Board files (test plans): .uzf archives, DUZA JSON and Q30 documents."),
        {{QStringLiteral("info"), QStringLiteral("print a JSON summary of a board file"),
          run_plan_info},
         {QStringLiteral("validate"), QStringLiteral("check that a board file loads and is valid"),
          run_plan_validate},
         {QStringLiteral("convert"), QStringLiteral("write a board file as a .uzf archive"),
          run_plan_convert},
         {QStringLiteral("compare"),
          QStringLiteral("compare a board under test with its known-good board, pin by pin"),
          run_plan_compare},
         {QStringLiteral("scan"),
          QStringLiteral("measure every pin of a plan through a multiplexer"), run_plan_scan},
         {QStringLiteral("learn"), QStringLiteral("learn from good boards how much they differ"),
          run_plan_learn}});
    return plan.run(arguments);
}

int run_mux(const QStringList& arguments) {
    const CommandGroup mux(
        QStringLiteral("tarvel-cli mux"),
        QStringLiteral("Analog multiplexers: \"virtual\" or a tvmux device address."),
        {{QStringLiteral("info"),
          QStringLiteral("print a multiplexer's identity and chain as JSON"), run_mux_info},
         {QStringLiteral("switch"), QStringLiteral("connect a module's channel to line A"),
          run_mux_switch}});
    return mux.run(arguments);
}

int run_results(const QStringList& arguments) {
    const CommandGroup results(
        QStringLiteral("tarvel-cli results"),
        QStringLiteral("Recorded board tests (plan compare --record, plan scan --test --record): "
                       "SQLite on the instrument or a PostgreSQL server."),
        {{QStringLiteral("list"), QStringLiteral("list the recorded board tests, newest first"),
          run_results_list},
         {QStringLiteral("show"), QStringLiteral("print a board test and write its report"),
          run_results_show},
         {QStringLiteral("stats"), QStringLiteral("print the yield and the pins that fail most"),
          run_results_stats},
         {QStringLiteral("sync"), QStringLiteral("send the spooled board tests to their server"),
          run_results_sync}});
    return results.run(arguments);
}

}  // namespace

int run_cli(const QStringList& arguments) {
    const CommandGroup program(
        QStringLiteral("tarvel-cli"),
        QStringLiteral("The measurement core of Tarvel K on the command line: measuring,\n"
                       "comparing, board files and finding measurers."),
        {{QStringLiteral("measure"), QStringLiteral("measure curves from a channel"), run_measure},
         {QStringLiteral("compare"), QStringLiteral("score a test curve against a reference curve"),
          run_compare},
         {QStringLiteral("plan"),
          QStringLiteral("show, check, convert, scan, compare and learn board files"), run_plan},
         {QStringLiteral("mux"), QStringLiteral("show and switch analog multiplexers"), run_mux},
         {QStringLiteral("ports"),
          QStringLiteral("list the serial ports that hold a compatible measurer"), run_ports},
         {QStringLiteral("search"),
          QStringLiteral("propose the settings that show the component best"), run_search},
         {QStringLiteral("results"), QStringLiteral("list, show and count recorded board tests"),
          run_results}});
    // Handlers are tried in order, so the request to exit is matched before the general one and
    // keeps its own status and text. Nested groups and commands run inside this call, which makes
    // this the one place where their exceptions become exit statuses.
    try {
        return program.run(arguments);
    } catch (const appcore::OptionParserExit& exit) {
        return exit.print();
    } catch (const std::exception& error) {
        print_failure(QString::fromStdString(error_text(error)));
        return 1;
    }
}

}  // namespace tarvel::cli
