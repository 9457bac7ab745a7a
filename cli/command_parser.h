#pragma once

// The option parser of one tarvel-cli command: the program's OptionParser for the options,
// plus positional arguments, which that parser does not take. Positionals are told from option
// values by the parser's own rule: an option that takes a value takes the next argument unless
// the value is attached or the next argument is an option; flags take none, and negative
// numbers are values, so positionals may come before or after the options.

#include <QString>
#include <QStringList>
#include <vector>

#include "appcore/option_parser.h"

namespace tarvel::cli {

// Every command takes -v/--verbose: the log's INFO lines are then written too.
inline const QString VERBOSE = QStringLiteral("--verbose");

struct ParsedCommand {
    appcore::ParsedOptions options;
    QStringList positionals;
};

class CommandParser {
  public:
    CommandParser(QString program, QString description);

    appcore::OptionParser& options() { return parser_; }
    // A repeated positional, which must be the last one, takes one or more arguments.
    enum class Count { ONE, ONE_OR_MORE };
    void add_positional(const QString& metavar, const QString& help, Count count = Count::ONE);

    // Raises OptionParserExit for -h/--help (status 0) and for a malformed command line
    // (status 2), with the usage line naming the positionals. Turns the INFO lines of the log
    // on for -v/--verbose.
    ParsedCommand parse(const QStringList& arguments) const;

    QString format_usage() const;
    QString format_help() const;
    // Status 2 with the usage and "<program>: error: <message>".
    [[noreturn]] void fail(const QString& message) const;

  private:
    struct Positional {
        QString metavar;
        QString help;
        Count count;
    };
    bool repeats_last() const;
    QString with_positionals(const QString& parser_usage) const;

    QString program_;
    appcore::OptionParser parser_;
    std::vector<Positional> positionals_;
};

}  // namespace tarvel::cli
