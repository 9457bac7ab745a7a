#pragma once

// A small command-line parser in the manner of the usual "argparse" style: long options may be
// abbreviated to any unambiguous prefix, options take exactly one value or an optional one,
// flags store true or false, values are texts or integers, and -h/--help is added. It prints
// nothing itself: help and malformed command lines come back as OptionParserExit, which the
// program's entry point prints and returns as its exit status. Shared by the command-line tools.

#include <QString>
#include <QStringList>
#include <exception>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tarvel::appcore {

// Whether a command-line argument is an option rather than a value: it begins with "-" and is
// neither "-" alone nor a negative number ("-1", "-2.5"), which are values.
bool looks_like_option(const QString& argument);

// The value an option left at its destination; monostate is an absent value.
using OptionValue = std::variant<std::monostate, bool, int, QString>;

// Raised by OptionParser::parse() for -h/--help (status 0, the help page for standard output)
// and for a malformed command line (status 2, the usage and one error line for standard error).
class OptionParserExit : public std::exception {
  public:
    OptionParserExit(int status, QString text);
    const char* what() const noexcept override { return what_.constData(); }
    int status() const { return status_; }
    const QString& text() const { return text_; }
    // Writes the text to standard output (status 0) or standard error, returns the status.
    int print() const;

  private:
    int status_;
    QString text_;
    QByteArray what_;
};

// The destinations of one parse; every option's destination holds its default when not given.
class ParsedOptions {
  public:
    // Typed reads; an unknown destination or a value of another type is a programming error
    // and raises KeyError or TypeError.
    bool flag(const QString& dest) const;
    std::optional<QString> text(const QString& dest) const;
    std::optional<int> integer(const QString& dest) const;

  private:
    friend class OptionParser;
    const OptionValue& value(const QString& dest) const;
    std::map<QString, OptionValue> values_;
};

class OptionParser {
  public:
    enum class Arity {
        EXACTLY_ONE,  // the value is required: "--opt VALUE" or "--opt=VALUE"
        OPTIONAL,     // takes the next argument unless it is an option; absent without one
        REQUIRED,     // as EXACTLY_ONE, and the option itself must be given
    };

    // `program` names the program in the usage line; `description` heads the help page.
    OptionParser(QString program, QString description);

    // Spellings are "-x" or "--name"; a spelling used twice raises ValueError.
    void add_flag(const QStringList& spellings, const QString& dest, const QString& help);
    // "--version": prints the text (and a line end) on standard output, exit status 0.
    void add_version(const QString& text);
    // Stores false when given; the default is true.
    void add_false_flag(const QStringList& spellings, const QString& dest, const QString& help);
    void add_text(const QStringList& spellings, const QString& dest, const QString& metavar,
                  const QString& help, Arity arity = Arity::EXACTLY_ONE,
                  std::optional<QString> default_value = std::nullopt);
    void add_integer(const QStringList& spellings, const QString& dest, const QString& metavar,
                     const QString& help, Arity arity = Arity::EXACTLY_ONE,
                     std::optional<int> default_value = std::nullopt);
    // Exactly one integer value from `min` to `max`, both included; any other number is a
    // malformed command line.
    void add_integer_in_range(const QStringList& spellings, const QString& dest,
                              const QString& metavar, const QString& help, int min, int max,
                              int default_value);

    // Parses the arguments after the program name. Raises OptionParserExit for -h/--help and
    // for unknown options, ambiguous prefixes, missing or malformed values, required options
    // left out and stray arguments.
    ParsedOptions parse(const QStringList& arguments) const;

    // Whether an option-like argument names an option that takes a value, and the value is not
    // attached to it ("--opt=v", "-xv"): the next argument is then its value. False for flags
    // and unknown options; OptionParserExit for an ambiguous prefix.
    bool takes_next_argument(const QString& argument) const;

    QString format_usage() const;
    QString format_help() const;

  private:
    enum class Kind { HELP, VERSION, FLAG, FALSE_FLAG, TEXT, INTEGER };
    struct Option {
        QStringList spellings;
        QString dest;
        Kind kind;
        Arity arity;
        QString metavar;
        QString help;
        OptionValue default_value;                                // for VERSION: the text it prints
        std::optional<std::pair<int, int>> range = std::nullopt;  // of an integer option
    };

    void add(Option option);
    // The option an option-like argument names, with the value written into it ("--opt=v",
    // "-xv"); nullptr when no option has that spelling.
    const Option* resolve(const QString& argument, std::optional<QString>& attached) const;
    OptionValue convert(const Option& option, const QString& text) const;
    QString usage_part(const Option& option) const;
    QString invocation(const Option& option) const;
    [[noreturn]] void fail(const QString& message) const;

    QString program_;
    QString description_;
    std::vector<Option> options_;
};

}  // namespace tarvel::appcore
