/*
 * Splits a command's arguments into options and positionals, gives the options to the wrapped
 * OptionParser and checks the number of positionals itself. Options and positionals have to be
 * declared before parse is called. Usage, help and error texts are the wrapped parser's own,
 * reworked to name the positionals: its usage is cut off the front by length and a longer one put
 * in its place. This relies on the parser's help and error texts beginning with exactly what its
 * format_usage returns.
 */
#include "cli/command_parser.h"

#include <algorithm>

#include "core/log.h"

namespace tarvel::cli {
namespace {

constexpr int TEXT_WIDTH = 78;  // as the option help is laid out

// "  NAME  help text", the help wrapped into a column after the longest name.
QString help_entry(const QString& name, int name_width, const QString& help) {
    // Two spaces of margin, the name column and two spaces of gap. A longest name of 4 puts the
    // help at column 8 and leaves 70 columns for it.
    const QString indent(2 + name_width + 2, QLatin1Char(' '));
    QString text = QStringLiteral("  ") + name.leftJustified(name_width) + QStringLiteral("  ");
    int column = indent.size();
    bool first = true;
    for (const QString& word : help.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space before the word: at column 70 a word of 7 ends at 78 and fits, one of
        // 8 wraps. The first word of a line is exempt, so a word too long for any line is written
        // whole instead of leaving an empty line before it.
        if (!first && column + 1 + word.size() > TEXT_WIDTH) {
            text += QLatin1Char('\n') + indent;
            column = indent.size();
            first = true;
        }
        if (!first) {
            text += QLatin1Char(' ');
            ++column;
        }
        text += word;
        column += word.size();
        first = false;
    }
    return text + QLatin1Char('\n');
}

}  // namespace

// Members are initialized in the order of their declaration, so program_ copies the name before
// parser_ moves it away. Swapping the two fields would leave program_ with a moved-from string.
CommandParser::CommandParser(QString program, QString description)
    : program_(program), parser_(std::move(program), std::move(description)) {
    parser_.add_flag({QStringLiteral("-v"), VERBOSE}, QStringLiteral("verbose"),
                     QStringLiteral("show the log's INFO lines on standard error as well"));
}

void CommandParser::add_positional(const QString& metavar, const QString& help, Count count) {
    positionals_.push_back({metavar, help, count});
}

// Only the last positional's count is looked at; an earlier one takes a single argument whatever
// its count says.
bool CommandParser::repeats_last() const {
    return !positionals_.empty() && positionals_.back().count == Count::ONE_OR_MORE;
}

ParsedCommand CommandParser::parse(const QStringList& arguments) const {
    ParsedCommand parsed;
    try {
        QStringList option_arguments;
        for (int i = 0; i < arguments.size(); ++i) {
            const QString& argument = arguments[i];
            // Everything after "--" is positional, even when it starts with a dash; the "--"
            // itself is dropped.
            if (argument == QLatin1String("--")) {
                parsed.positionals += arguments.mid(i + 1);
                break;
            }
            if (!appcore::looks_like_option(argument)) {
                parsed.positionals << argument;
                continue;
            }
            option_arguments << argument;
            // Keeps a value with its option, or it would be counted as a positional. If --opt
            // takes a value, "--opt 5 a.csv" leaves only a.csv as positional; after a flag such as
            // -v, a.csv stays positional as well. An option without its value goes to the parser
            // alone, which decides what that means.
            if (i + 1 < arguments.size() && !appcore::looks_like_option(arguments[i + 1]) &&
                parser_.takes_next_argument(argument)) {
                option_arguments << arguments[++i];
            }
        }
        parsed.options = parser_.parse(option_arguments);
    } catch (const appcore::OptionParserExit& exit) {
        // Help is thrown before the positionals are counted, so -h works without them.
        if (exit.status() == 0) {
            throw appcore::OptionParserExit(0, format_help());
        }
        // The usage the parser wrote does not name the positionals.
        throw appcore::OptionParserExit(
            exit.status(), format_usage() + exit.text().mid(parser_.format_usage().size()));
    }
    if (parsed.options.flag(QStringLiteral("verbose"))) {
        core::set_info_logging(true);
    }
    const QStringList& positionals = parsed.positionals;
    if (positionals.size() < static_cast<int>(positionals_.size())) {
        QStringList missing;
        // Arguments fill the positionals from the left, so the missing ones are the tail: with REF
        // and TEST declared and one argument given, TEST is named.
        for (std::size_t i = static_cast<std::size_t>(positionals.size()); i < positionals_.size();
             ++i) {
            missing << positionals_[i].metavar;
        }
        fail(QStringLiteral("the following arguments are required: %1")
                 .arg(missing.join(QStringLiteral(", "))));
    }
    // With a repeated last positional the surplus belongs to it and stays at the end of the same
    // flat list.
    if (positionals.size() > static_cast<int>(positionals_.size()) && !repeats_last()) {
        fail(QStringLiteral("unrecognized arguments: %1")
                 .arg(positionals.mid(static_cast<int>(positionals_.size())).join(' ')));
    }
    return parsed;
}

QString CommandParser::with_positionals(const QString& parser_usage) const {
    QString usage = parser_usage;
    usage.chop(1);  // the line end
    for (const Positional& positional : positionals_) {
        usage += QLatin1Char(' ') + positional.metavar;
    }
    // A repeated last positional FILE reads "FILE [FILE ...]": the loop wrote the required one,
    // this adds the optional rest.
    if (repeats_last()) {
        usage += QStringLiteral(" [%1 ...]").arg(positionals_.back().metavar);
    }
    return usage + QLatin1Char('\n');
}

QString CommandParser::format_usage() const {
    return with_positionals(parser_.format_usage());
}

QString CommandParser::format_help() const {
    const QString parser_usage = parser_.format_usage();
    QString help = parser_.format_help().mid(parser_usage.size());
    if (!positionals_.empty()) {
        int name_width = 0;
        for (const Positional& positional : positionals_) {
            name_width = std::max(name_width, static_cast<int>(positional.metavar.size()));
        }
        QString section = QStringLiteral("\npositional arguments:\n");
        for (const Positional& positional : positionals_) {
            section += help_entry(positional.metavar, name_width, positional.help);
        }
        // The section goes just before the options heading, or at the end when the help has none.
        // Both texts start with a line break, which keeps a blank line between the sections.
        const int options_at = help.indexOf(QLatin1String("\noptions:\n"));
        help.insert(options_at < 0 ? help.size() : options_at, section);
    }
    return format_usage() + help;
}

// Also for commands that find a mistake in arguments parse has accepted, so their errors look the
// same as its own.
void CommandParser::fail(const QString& message) const {
    throw appcore::OptionParserExit(
        2, format_usage() + program_ + QStringLiteral(": error: ") + message + QLatin1Char('\n'));
}

}  // namespace tarvel::cli
