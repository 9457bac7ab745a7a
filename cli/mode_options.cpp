/*
 * Adds the three mode options to a command's parser and turns their values into modes. One private
 * function builds an option and one template reads it back; the public functions supply the
 * option's key, its list of names, its default and its lookup. A command adds the options, parses
 * its arguments and then reads the modes from the result. The parser is given no default, so an
 * absent text means that the option was left out.
 */
#include "cli/mode_options.h"

#include "appcore/mode_names.h"

namespace tarvel::cli {
namespace {

// Each of the three serves both as the key the parsed value is found under and, after "--", as the
// option's spelling.
const QString FREQUENCY = QStringLiteral("frequency");
const QString VOLTAGE = QStringLiteral("voltage");
const QString CURRENT = QStringLiteral("current");

// The defaults are applied when the options are read, not by the parser, so that a mode given
// on the command line can be told from one left out.
const QString DEFAULT_FREQUENCY = QStringLiteral("100Hz");
const QString DEFAULT_VOLTAGE = QStringLiteral("5V");
const QString DEFAULT_CURRENT = QStringLiteral("2.5mA");

void add_mode_option(CommandParser& parser, const QString& dest, const QString& metavar,
                     const QString& what, const QStringList& names, const QString& default_name) {
    parser.options().add_text({QStringLiteral("--") + dest}, dest, metavar,
                              QStringLiteral("%1: %2, the unit may be left out (default %3)")
                                  .arg(what, names.join(QStringLiteral(", ")), default_name));
}

// The caller has to name Mode, which cannot be deduced from the arguments; Lookup is deduced from
// the function passed. A lookup without a result ends in parser.fail, which does not return.
template <typename Mode, typename Lookup>
Mode mode_option(const CommandParser& parser, const appcore::ParsedOptions& options,
                 const QString& dest, const QString& default_name, const QStringList& names,
                 Lookup lookup) {
    // The default goes through the same lookup as a typed value: without --voltage, "5V" is looked
    // up. A default must therefore be a name its lookup knows, or leaving the option out would
    // fail as an invalid choice.
    const QString value = options.text(dest).value_or(default_name);
    if (const std::optional<Mode> mode = lookup(value)) {
        return *mode;
    }
    parser.fail(QStringLiteral("argument --%1: invalid choice: '%2' (choose from %3)")
                    .arg(dest, value, names.join(QStringLiteral(", "))));
}

}  // namespace

void add_frequency_option(CommandParser& parser) {
    add_mode_option(parser, FREQUENCY, QStringLiteral("F"), QStringLiteral("probe frequency"),
                    appcore::frequency_names(), DEFAULT_FREQUENCY);
}

void add_voltage_option(CommandParser& parser) {
    add_mode_option(parser, VOLTAGE, QStringLiteral("V"), QStringLiteral("voltage amplitude"),
                    appcore::voltage_names(), DEFAULT_VOLTAGE);
}

void add_current_option(CommandParser& parser) {
    add_mode_option(parser, CURRENT, QStringLiteral("C"), QStringLiteral("current range"),
                    appcore::current_names(), DEFAULT_CURRENT);
}

appcore::Frequency frequency_option(const CommandParser& parser,
                                    const appcore::ParsedOptions& options) {
    return mode_option<appcore::Frequency>(parser, options, FREQUENCY, DEFAULT_FREQUENCY,
                                           appcore::frequency_names(),
                                           appcore::frequency_from_name);
}

appcore::Voltage voltage_option(const CommandParser& parser,
                                const appcore::ParsedOptions& options) {
    return mode_option<appcore::Voltage>(parser, options, VOLTAGE, DEFAULT_VOLTAGE,
                                         appcore::voltage_names(), appcore::voltage_from_name);
}

appcore::Current current_option(const CommandParser& parser,
                                const appcore::ParsedOptions& options) {
    return mode_option<appcore::Current>(parser, options, CURRENT, DEFAULT_CURRENT,
                                         appcore::current_names(), appcore::current_from_name);
}

// The loop's order decides, not the command line's: with --current and --voltage both given this
// returns "--voltage".
std::optional<QString> given_mode_option(const appcore::ParsedOptions& options) {
    for (const QString& dest : {FREQUENCY, VOLTAGE, CURRENT}) {
        if (options.text(dest)) {
            return QStringLiteral("--") + dest;
        }
    }
    return std::nullopt;
}

}  // namespace tarvel::cli
