// tarvel-cli search: the settings searcher on the component under a channel's probe.

#include "appcore/measurer_factory.h"
#include "appcore/mode_names.h"
#include "appcore/poll_option.h"
#include "appcore/quantity.h"
#include "appcore/unit_names.h"
#include "cli/command_parser.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "core/errors.h"
#include "core/filemanager/json_file.h"
#include "core/measurementmanager/searcher.h"
#include "core/product/tarvel_product.h"
#include "core/program_dir.h"

namespace tarvel::cli {
namespace {

// The options document of the measurer's product: the Orla measurer's own for network
// channels, the operator's modes otherwise.
core::TarvelProduct product_for(const QString& channel, const std::optional<QString>& file) {
    // A file given by the user wins for every kind of channel, including network ones, so the
    // channel is looked at only when there is none.
    if (file) {
        return core::TarvelProduct(core::read_json_file(file->toStdString()));
    }
    if (appcore::is_network_path(channel)) {
        return core::TarvelProduct(core::read_json_file(
            core::runtime_path(QStringLiteral("core/product/orla_options.json")).toStdString()));
    }
    return core::TarvelProduct();
}

// Finds a mode's name by running the name-to-mode lookup over the list, which saves keeping a
// second table in step with it. If two names gave the same mode, the first in the list would win.
template <typename Mode, typename Lookup>
QString mode_name(const QStringList& names, Lookup lookup, Mode mode) {
    for (const QString& name : names) {
        if (lookup(name) == mode) {
            return name;
        }
    }
    return QStringLiteral("-");
}

// "1kHz 1.2V 25mA", "-" for a value that is no operator mode.
QString modes_text(const core::MeasurementSettings& settings) {
    // The result has three places in a fixed order, frequency, voltage, current. An unmatched
    // value keeps its place as "-", as in "1kHz - 25mA", so readers can go by position.
    QStringList modes;
    const auto frequency = appcore::FREQUENCY_VALUES.find(settings.probe_signal_frequency);
    // A frequency mode stands for a probe frequency together with a sampling rate, so a known
    // frequency with another rate is no mode. The end() test has to come first, because the second
    // half dereferences the iterator.
    const bool frequency_mode =
        frequency != appcore::FREQUENCY_VALUES.end() &&
        appcore::FREQUENCY_TO_MEASURER_SETTINGS.at(frequency->second).discretization_frequency ==
            settings.sampling_rate;
    modes << (frequency_mode ? mode_name(appcore::frequency_names(), appcore::frequency_from_name,
                                         frequency->second)
                             : QStringLiteral("-"));
    const auto voltage = appcore::VOLTAGE_VALUES.find(settings.max_voltage);
    modes << (voltage != appcore::VOLTAGE_VALUES.end()
                  ? mode_name(appcore::voltage_names(), appcore::voltage_from_name, voltage->second)
                  : QStringLiteral("-"));
    // The settings express the current mode by the internal resistance, so that is the value
    // looked up here.
    const auto current = appcore::CURRENT_VALUES.find(settings.internal_resistance);
    modes << (current != appcore::CURRENT_VALUES.end()
                  ? mode_name(appcore::current_names(), appcore::current_from_name, current->second)
                  : QStringLiteral("-"));
    return modes.join(QLatin1Char(' '));
}

}  // namespace

// Returns 0 after printing the settings and 1 when the channel or the search fails. Bad arguments
// go through parser.fail, and options are checked before the device is opened.
int run_search(const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("tarvel-cli search"),
        QStringLiteral("Searches the settings under which the curve of the component under the "
                       "probe tells most (an open loop for a capacitor), with two measurements "
                       "of settings of its own, and prints them: a JSON measurement-settings "
                       "object on the first line, the operator's modes on the second (\"-\" "
                       "where a value is no mode). The measurer's settings are put back."));
    parser.options().add_text({QStringLiteral("--channel")}, QStringLiteral("channel"),
                              QStringLiteral("PATH"),
                              QStringLiteral("channel path: \"virtual\", a device "
                                             "address such as com:///dev/ttyACM0 or "
                                             "xmlrpc://HOST[:PORT]"),
                              appcore::OptionParser::Arity::REQUIRED);
    parser.options().add_text({QStringLiteral("--max-voltage")}, QStringLiteral("max_voltage"),
                              QStringLiteral("V"),
                              QStringLiteral("highest voltage the search may apply, in volts "
                                             "(default 12)"),
                              appcore::OptionParser::Arity::EXACTLY_ONE, QStringLiteral("12"));
    parser.options().add_text({QStringLiteral("--options")}, QStringLiteral("options"),
                              QStringLiteral("FILE"),
                              QStringLiteral("the product's options document (default: the "
                                             "operator's modes, or the network measurer's own)"));
    appcore::add_poll_ms_option(parser.options());
    const ParsedCommand command = parser.parse(arguments);
    const appcore::ParsedOptions& options = command.options;

    // Dereferenced below without a test, which holds because the option is declared REQUIRED. The
    // voltage limit on the next line relies on its default "12" in the same way.
    const std::optional<QString> channel = options.text(QStringLiteral("channel"));
    const QString limit_text = *options.text(QStringLiteral("max_voltage"));
    // Text that is no voltage becomes 0, so one test refuses it along with zero and negative
    // values: "5V" gives 5, "abc" gives 0 and fails.
    const double limit =
        appcore::parse_quantity(limit_text, QLatin1String(appcore::VOLTAGE_UNIT)).value_or(0);
    // Written as a negated comparison so that NaN is refused too; "limit <= 0" would let it
    // through.
    if (!(limit > 0)) {
        parser.fail(
            QStringLiteral("argument --max-voltage: not a positive voltage: '%1' (such as 5 or "
                           "5V)")
                .arg(limit_text));
    }

    // Loaded before the try, so an unreadable options document is not reported as a failure of the
    // channel, and the device is not opened for it.
    const core::TarvelProduct product =
        product_for(*channel, options.text(QStringLiteral("options")));
    // Lives outside the try so that the result can be printed after the device is closed. It is
    // always set at that point, since the catch branch returns.
    std::optional<core::MeasurementSettings> proposed;
    try {
        // Declared before the searcher, which works on it by reference, so that it is destroyed
        // after the searcher.
        const std::unique_ptr<core::IVMeasurerBase> measurer =
            appcore::create_tool_measurer(*channel);
        // The polling pace has to be set before the search, which is what measures.
        measurer->set_readiness_pace(appcore::poll_ms_pace(options));
        core::Searcher searcher(*measurer, product.get_parameters(), limit);
        // This choice affects only the message, which must come before the search because
        // measuring takes time.
        if (searcher.start_voltage_index()) {
            print_progress(QStringLiteral("searching the settings on %1 (%2 measurements)...")
                               .arg(*channel)
                               .arg(core::Searcher::ITERATIONS));
        } else {
            print_progress(QStringLiteral("no voltage option is within the limit of %1 V: the "
                                          "current settings of %2 are shown, nothing was "
                                          "measured")
                               .arg(limit_text, *channel));
        }
        // Called in both cases: with no voltage option within the limit, it yields the current
        // settings without measuring, as the message above says.
        proposed = searcher.search_optimal_settings();
        // Closed inside the try, so an error on closing also returns 1 and no settings are
        // printed.
        measurer->close_device();
    } catch (const std::exception& error) {
        print_failure(channel_failure(*channel, QString::fromStdString(error_text(error))));
        return 1;
    }

    // dump() without an indent keeps the object on one line, which is what puts the modes on the
    // second line as the help text promises.
    print_result(QString::fromStdString(proposed->to_json().dump()) + QLatin1Char('\n') +
                 modes_text(*proposed) + QLatin1Char('\n'));
    return 0;
}

}  // namespace tarvel::cli
