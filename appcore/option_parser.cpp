/*
 * Matches command-line arguments against registered options and yields one value per destination,
 * or throws OptionParserExit carrying the text to print and the exit status. The add methods must
 * run before parse, which starts from the defaults, finds each option with resolve, checks its
 * value with convert and looks for missing required options last. Mistakes in the command line
 * leave through fail with status 2, help and version with status 0. Usage and help are generated
 * from the same option list, in the order of registration.
 */
#include "appcore/option_parser.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

#include "core/errors.h"

namespace tarvel::appcore {

namespace {

// Help and usage are laid out for an 80-column terminal, two columns kept free.
constexpr int TEXT_WIDTH = 78;
// The furthest right the help column may start; an option whose forms reach beyond it gets its
// help on the lines below.
constexpr int MAX_HELP_POSITION = 24;
constexpr int INDENT = 2;

bool is_long(const QString& spelling) {
    return spelling.startsWith(QLatin1String("--"));
}

// Fills lines greedily. Runs of spaces collapse to one, a word longer than the width stays whole
// on a line of its own, and empty text gives an empty list, which format_help relies on.
QStringList wrap_words(const QString& text, int width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty()) {
        lines << line;
    }
    return lines;
}

QString quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

}  // namespace

// Negative numbers count as values, so "-5" and "-.5" can follow an integer option, while "-5x"
// and "-1e3" are taken for options. A single "-" is a value as well. "--" passes as an option
// here, which keeps it from being swallowed as the value of the option before it.
bool looks_like_option(const QString& argument) {
    static const QRegularExpression NEGATIVE_NUMBER(QStringLiteral("^-(\\d+\\.?\\d*|\\.\\d+)$"));
    return argument.size() > 1 && argument.startsWith(QLatin1Char('-')) &&
           !NEGATIVE_NUMBER.match(argument).hasMatch();
}

// what_ is built from the member, not from the moved parameter, so text_ must stay declared before
// what_.
OptionParserExit::OptionParserExit(int status, QString text)
    : status_(status), text_(std::move(text)), what_(text_.toLocal8Bit()) {}

// Requested output goes to stdout and errors to stderr. The status is returned so that the caller
// can end the program with it.
int OptionParserExit::print() const {
    std::FILE* stream = status_ == 0 ? stdout : stderr;
    const QByteArray bytes = text_.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
    return status_;
}

// A KeyError means the destination was never registered. The destinations of help and version are
// also unknown here, as parse stores nothing for them.
const OptionValue& ParsedOptions::value(const QString& dest) const {
    const auto it = values_.find(dest);
    if (it == values_.end()) {
        throw KeyError(dest.toStdString());
    }
    return it->second;
}

bool ParsedOptions::flag(const QString& dest) const {
    if (const bool* on = std::get_if<bool>(&value(dest))) {
        return *on;
    }
    throw TypeError("option destination " + dest.toStdString() + " is not a flag");
}

// Absent both when the option was not given and has no default, and when an option with an
// optional value was given without one; the two cases look the same to the caller.
std::optional<QString> ParsedOptions::text(const QString& dest) const {
    const OptionValue& v = value(dest);
    if (const QString* t = std::get_if<QString>(&v)) {
        return *t;
    }
    if (std::holds_alternative<std::monostate>(v)) {
        return std::nullopt;
    }
    throw TypeError("option destination " + dest.toStdString() + " is not a text");
}

std::optional<int> ParsedOptions::integer(const QString& dest) const {
    const OptionValue& v = value(dest);
    if (const int* n = std::get_if<int>(&v)) {
        return *n;
    }
    if (std::holds_alternative<std::monostate>(v)) {
        return std::nullopt;
    }
    throw TypeError("option destination " + dest.toStdString() + " is not an integer");
}

OptionParser::OptionParser(QString program, QString description)
    : program_(std::move(program)), description_(std::move(description)) {
    add({{QStringLiteral("-h"), QStringLiteral("--help")},
         QStringLiteral("help"),
         Kind::HELP,
         Arity::EXACTLY_ONE,
         {},
         QStringLiteral("show this help message and exit"),
         {}});
}

// A long spelling needs at least one character after "--", a short one is a dash and exactly one
// other character. Clashes with earlier options are refused, including the "-h" and "--help" that
// the constructor registers, since resolve would only ever reach the first of them.
void OptionParser::add(Option option) {
    for (const QString& spelling : option.spellings) {
        const bool well_formed =
            is_long(spelling) ? spelling.size() > 2
                              : spelling.size() == 2 && spelling[0] == '-' && spelling[1] != '-';
        if (!well_formed) {
            throw ValueError("malformed option spelling: " + spelling.toStdString());
        }
        for (const Option& other : options_) {
            if (other.spellings.contains(spelling)) {
                throw ValueError("conflicting option spelling: " + spelling.toStdString());
            }
        }
    }
    options_.push_back(std::move(option));
}

void OptionParser::add_flag(const QStringList& spellings, const QString& dest,
                            const QString& help) {
    add({spellings, dest, Kind::FLAG, Arity::EXACTLY_ONE, {}, help, false});
}

void OptionParser::add_version(const QString& text) {
    add({{QStringLiteral("--version")},
         QStringLiteral("version"),
         Kind::VERSION,
         Arity::EXACTLY_ONE,
         {},
         QStringLiteral("show the program's version number and exit"),
         text});
}

// The reverse of add_flag: the value starts as true and giving the option makes it false.
void OptionParser::add_false_flag(const QStringList& spellings, const QString& dest,
                                  const QString& help) {
    add({spellings, dest, Kind::FALSE_FLAG, Arity::EXACTLY_ONE, {}, help, true});
}

void OptionParser::add_text(const QStringList& spellings, const QString& dest,
                            const QString& metavar, const QString& help, Arity arity,
                            std::optional<QString> default_value) {
    OptionValue initial;
    if (default_value) {
        initial = *default_value;
    }
    add({spellings, dest, Kind::TEXT, arity, metavar, help, initial});
}

void OptionParser::add_integer(const QStringList& spellings, const QString& dest,
                               const QString& metavar, const QString& help, Arity arity,
                               std::optional<int> default_value) {
    OptionValue initial;
    if (default_value) {
        initial = *default_value;
    }
    add({spellings, dest, Kind::INTEGER, arity, metavar, help, initial});
}

// Both bounds are allowed values. The default is stored as given, because only text from the
// command line passes through convert.
void OptionParser::add_integer_in_range(const QStringList& spellings, const QString& dest,
                                        const QString& metavar, const QString& help, int min,
                                        int max, int default_value) {
    add({spellings, dest, Kind::INTEGER, Arity::EXACTLY_ONE, metavar, help, default_value,
         std::pair<int, int>(min, max)});
}

// Finds the option an argument names and puts a value written in the same argument into
// `attached`. Null means no such option; an ambiguous abbreviation does not return but leaves
// through fail.
const OptionParser::Option* OptionParser::resolve(const QString& argument,
                                                  std::optional<QString>& attached) const {
    attached.reset();
    if (is_long(argument)) {
        const int equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        if (equals >= 0) {
            // Cut at the first "=", so further ones belong to the value. "--name=" attaches an
            // empty text, which is still a value: parse then does not take the next argument.
            attached = argument.mid(equals + 1);
        }
        // An exact spelling wins over the longer spellings it is a prefix of.
        std::vector<std::pair<const Option*, QString>> matches;
        for (const Option& option : options_) {
            for (const QString& spelling : option.spellings) {
                if (spelling == name) {
                    return &option;
                }
                // A long option may be shortened as long as one spelling fits, so "--he" finds
                // "--help" if nothing else begins that way. Spellings are counted, not options:
                // two long spellings of one option with a common beginning are ambiguous as well.
                if (is_long(spelling) && spelling.startsWith(name)) {
                    matches.emplace_back(&option, spelling);
                }
            }
        }
        if (matches.size() > 1) {
            QStringList names;
            for (const auto& match : matches) {
                names << match.second;
            }
            fail(QStringLiteral("ambiguous option: %1 could match %2")
                     .arg(argument, names.join(QStringLiteral(", "))));
        }
        return matches.empty() ? nullptr : matches.front().first;
    }
    // Only the first two characters name a short option and the rest is its value. Short flags
    // therefore cannot be joined: in "-hx" the "x" is an attached value, which parse rejects for a
    // flag.
    const QString spelling = argument.left(2);
    for (const Option& option : options_) {
        if (option.spellings.contains(spelling)) {
            // "-a=virtual" is "-a virtual", as "--reference-oscilloscope=virtual" is.
            if (argument.size() > 2) {
                // "-n5" and "-n=5" both give "5": the value starts at index 2, or at 3 when an
                // equals sign has to be skipped.
                attached = argument.mid(argument.at(2) == QLatin1Char('=') ? 3 : 2);
            }
            return &option;
        }
    }
    return nullptr;
}

OptionValue OptionParser::convert(const Option& option, const QString& text) const {
    if (option.kind == Kind::TEXT) {
        return text;
    }
    bool ok = false;
    // Spaces around the number are accepted. Text such as "7.5" or "0x10", or a number too large
    // for an int, clears ok and ends in the error below.
    const int number = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        fail(QStringLiteral("argument %1: invalid int value: %2")
                 .arg(option.spellings.join(QLatin1Char('/')), quoted(text)));
    }
    if (option.range && (number < option.range->first || number > option.range->second)) {
        fail(QStringLiteral("argument %1: invalid choice: %2 (choose from %3 to %4)")
                 .arg(option.spellings.join(QLatin1Char('/')))
                 .arg(number)
                 .arg(option.range->first)
                 .arg(option.range->second));
    }
    return number;
}

ParsedOptions OptionParser::parse(const QStringList& arguments) const {
    ParsedOptions parsed;
    for (const Option& option : options_) {
        if (option.kind != Kind::HELP && option.kind != Kind::VERSION) {
            // Where options share a destination, the default of the one registered last stands.
            parsed.values_[option.dest] = option.default_value;
        }
    }

    QStringList unrecognized;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {
            // Everything after "--" is positional, and this parser takes no positionals.
            unrecognized += arguments.mid(i + 1);
            break;
        }
        std::optional<QString> attached;
        const Option* option = looks_like_option(argument) ? resolve(argument, attached) : nullptr;
        if (option == nullptr) {
            // Collected instead of failing at once, so that one message names them all and a
            // "--help" further along the line is still honoured.
            unrecognized << argument;
            continue;
        }
        const QString name = option->spellings.join(QLatin1Char('/'));
        if (option->kind != Kind::TEXT && option->kind != Kind::INTEGER) {
            if (attached) {
                fail(QStringLiteral("argument %1: ignored explicit argument %2")
                         .arg(name, quoted(*attached)));
            }
            if (option->kind == Kind::HELP) {
                // Thrown as soon as it is reached, before the check for required options, so help
                // works without them. A bad value earlier on the line is reported first.
                throw OptionParserExit(0, format_help());
            }
            if (option->kind == Kind::VERSION) {
                throw OptionParserExit(0, std::get<QString>(option->default_value) + '\n');
            }
            // FLAG stores true, and FALSE_FLAG, the one other kind that gets this far, stores
            // false.
            parsed.values_[option->dest] = option->kind == Kind::FLAG;
            continue;
        }
        std::optional<QString> text = attached;
        // The next argument is taken only when it does not look like an option: "--gain -5" works,
        // but a text value like "-x" has to be attached, as in "--name=-x".
        if (!text && i + 1 < arguments.size() && !looks_like_option(arguments[i + 1])) {
            text = arguments[++i];
        }
        if (text) {
            // An option given twice keeps its last value.
            parsed.values_[option->dest] = convert(*option, *text);
        } else if (option->arity == Arity::OPTIONAL) {
            // Giving the option without a value clears its default, so text() and integer() then
            // return nothing.
            parsed.values_[option->dest] = std::monostate{};
        } else {
            fail(QStringLiteral("argument %1: expected one argument").arg(name));
        }
    }
    if (!unrecognized.isEmpty()) {
        fail(QStringLiteral("unrecognized arguments: %1").arg(unrecognized.join(QLatin1Char(' '))));
    }
    QStringList missing;
    for (const Option& option : options_) {
        // Judged by the stored value, not by whether the option was typed: a required option
        // registered with a default is never missing.
        if (option.arity == Arity::REQUIRED &&
            std::holds_alternative<std::monostate>(parsed.values_[option.dest])) {
            missing << option.spellings.join(QLatin1Char('/'));
        }
    }
    if (!missing.isEmpty()) {
        fail(QStringLiteral("the following arguments are required: %1")
                 .arg(missing.join(QStringLiteral(", "))));
    }
    return parsed;
}

// Tells whether the argument after this one may be the option's value. It does not look at that
// argument nor at the arity, and an ambiguous abbreviation throws just as it does in parse.
bool OptionParser::takes_next_argument(const QString& argument) const {
    std::optional<QString> attached;
    const Option* option = resolve(argument, attached);
    return option != nullptr && (option->kind == Kind::TEXT || option->kind == Kind::INTEGER) &&
           !attached;
}

// Never returns. resolve, convert and parse rely on that and go on after the call as if the input
// were good.
void OptionParser::fail(const QString& message) const {
    throw OptionParserExit(
        2, format_usage() + program_ + QStringLiteral(": error: ") + message + QLatin1Char('\n'));
}

QString OptionParser::usage_part(const Option& option) const {
    // An option must have at least one spelling. The usage shows only the first, so the order
    // given at registration matters.
    const QString& first = option.spellings.front();
    switch (option.kind) {
        case Kind::TEXT:
        case Kind::INTEGER: {
            // Brackets mark what may be left out: "--n N" is required, "[--n N]" may be absent,
            // and "[--n [N]]" may also lack its value.
            const QString part = QStringLiteral("%1 %2").arg(
                first, option.arity == Arity::OPTIONAL ? QStringLiteral("[%1]").arg(option.metavar)
                                                       : option.metavar);
            return option.arity == Arity::REQUIRED ? part : QStringLiteral("[%1]").arg(part);
        }
        default:
            return QStringLiteral("[%1]").arg(first);
    }
}

// The left column of the help, with the value repeated after every spelling: "-n N, --number N".
QString OptionParser::invocation(const Option& option) const {
    if (option.kind != Kind::TEXT && option.kind != Kind::INTEGER) {
        return option.spellings.join(QStringLiteral(", "));
    }
    const QString value = option.arity == Arity::OPTIONAL
                              ? QStringLiteral("[%1]").arg(option.metavar)
                              : option.metavar;
    QStringList forms;
    for (const QString& spelling : option.spellings) {
        forms << spelling + QLatin1Char(' ') + value;
    }
    return forms.join(QStringLiteral(", "));
}

QString OptionParser::format_usage() const {
    // Continuation lines line up after the program name.
    const QString prefix = QStringLiteral("usage: ");
    // For a program called "tool" this is 7 + 4 + 1 = 12 columns, the column where the first
    // option starts.
    const QString indent(prefix.size() + program_.size() + 1, QLatin1Char(' '));
    QStringList lines;
    QString line = prefix + program_;
    for (const Option& option : options_) {
        const QString part = usage_part(option);
        // Breaks fall only between options, so a part wider than the line runs over rather than
        // being split from its value.
        if (line.size() + 1 + part.size() > TEXT_WIDTH) {
            lines << line;
            line = indent + part;
        } else {
            line += QLatin1Char(' ') + part;
        }
    }
    lines << line;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString OptionParser::format_help() const {
    int longest = 0;
    for (const Option& option : options_) {
        longest = std::max(longest, static_cast<int>(invocation(option).size()) + INDENT);
    }
    // With "-h, --help" alone, longest is 10 + 2 = 12, the help column is 14 and 64 columns are
    // left for the text. Long options push the column no further than 24, leaving 54.
    const int help_position = std::min(longest + 2, MAX_HELP_POSITION);
    const int help_width = std::max(TEXT_WIDTH - help_position, 11);
    const QString help_indent(help_position, QLatin1Char(' '));

    QString help = format_usage() + QLatin1Char('\n');
    for (const QString& line : wrap_words(description_, TEXT_WIDTH)) {
        help += line + QLatin1Char('\n');
    }
    help += QStringLiteral("\noptions:\n");
    for (const Option& option : options_) {
        const QString header = QString(INDENT, QLatin1Char(' ')) + invocation(option);
        const QStringList lines = wrap_words(option.help, help_width);
        int first = 0;
        if (lines.isEmpty()) {
            help += header + QLatin1Char('\n');
        } else if (header.size() + 2 <= help_position) {
            // Help shares the line only if two spaces fit between: with the column at 24, a header
            // of up to 22 characters, indent included.
            help += header.leftJustified(help_position) + lines.front() + QLatin1Char('\n');
            first = 1;
        } else {
            help += header + QLatin1Char('\n');
        }
        // Starts at the second line when the first already stands beside the header, otherwise at
        // the first.
        for (int i = first; i < lines.size(); ++i) {
            help += help_indent + lines[i] + QLatin1Char('\n');
        }
    }
    return help;
}

}  // namespace tarvel::appcore
