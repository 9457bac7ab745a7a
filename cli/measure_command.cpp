// tarvel-cli measure: curves from one channel, measured as the live view measures them.

#include <optional>
#include <vector>

#include "appcore/curves_csv.h"
#include "appcore/measurer_factory.h"
#include "appcore/poll_option.h"
#include "appcore/unit_names.h"
#include "cli/command_parser.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/logged_errors.h"
#include "cli/mode_options.h"
#include "core/elements/measurement.h"
#include "core/errors.h"
#include "core/json_text.h"

namespace tarvel::cli {
namespace {

const QString CSV = QStringLiteral("csv");
const QString JSON = QStringLiteral("json");

// The columns point into the curves instead of copying them, so curves must stay alive and
// unchanged until curves_csv returns. Names count from 1: index 0 becomes "curve #1".
QString as_csv(const std::vector<core::IVCurve>& curves) {
    // The plot's export: curves named as the plot names untitled ones.
    std::vector<appcore::CsvCurve> columns;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        columns.push_back(
            {QStringLiteral("curve #%1").arg(i + 1), &curves[i].voltages, &curves[i].currents});
    }
    return appcore::curves_csv(columns, appcore::VOLTAGE_UNIT, appcore::CURRENT_UNIT);
}

// A list unless one curve was asked for, also when fewer were measured.
QString as_json(const std::vector<core::IVCurve>& curves, const core::MeasurementSettings& settings,
                int count) {
    core::Json measurements = core::Json::array();
    for (const core::IVCurve& curve : curves) {
        measurements.push_back(core::Measurement(settings, curve).to_json());
    }
    // With a count of 1 the list must not be empty, since front() needs an element; run_measure
    // calls this only when it has curves.
    const core::Json& document = count == 1 ? measurements.front() : measurements;
    return QString::fromStdString(document.dump(1, ' ', true)) + QLatin1Char('\n');
}

// Absent text gives no settings, which leaves run_measure to choose between the modes and a
// network measurer's own settings. A syntax error and an object that create_from_json rejects both
// end in parser.fail, which does not return: no value follows the catch.
std::optional<core::MeasurementSettings> settings_option(const CommandParser& parser,
                                                         const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    try {
        const QByteArray bytes = text->toUtf8();
        return core::MeasurementSettings::create_from_json(core::parse_json_text(
            bytes.constData(), bytes.constData() + bytes.size(), "not valid JSON"));
    } catch (const std::exception& e) {
        parser.fail(QStringLiteral("argument --settings: not a measurement-settings object: %1")
                        .arg(QString::fromUtf8(e.what())));
    }
}

// Measures up to count curves into curves; the failure that ended the measuring early. A curve
// during whose reading the measurer logged an error is its fall-back curve, no measurement.
std::optional<QString> measure_curves(core::IVMeasurerBase& measurer, int count,
                                      LoggedErrors& logged_errors,
                                      std::vector<core::IVCurve>& curves) {
    // Drops what was logged while the measurer was created and set up, so that it is not blamed on
    // the first curve.
    logged_errors.take();
    for (int i = 0; i < count; ++i) {
        const core::IVCurve curve = measurer.measure_iv_curve();
        // Taken right after each reading, so that the records belong to this curve. If there are
        // any, the curve is dropped and the earlier ones stay in curves.
        const QStringList errors = logged_errors.take();
        if (!errors.isEmpty()) {
            return QStringLiteral("curve #%1 was not read, the measurer logged: %2")
                .arg(i + 1)
                .arg(errors.join(QStringLiteral("; ")));
        }
        // Checked before the curve is stored, so the size of curves is the number of good
        // readings.
        if (!curve.is_finite()) {
            return QStringLiteral(
                       "curve #%1 holds a value that is not a finite number: a device "
                       "error")
                .arg(i + 1);
        }
        curves.push_back(curve);
        if (count > 1) {
            print_progress(QStringLiteral("curve %1 of %2 measured").arg(i + 1).arg(count));
        }
    }
    return std::nullopt;
}

// The failure on the channel with the curves that were measured before it.
QString failure_text(const QString& channel, const QString& failure, std::size_t measured,
                     int count) {
    // With 2 of 5 curves measured the text reads "measuring stopped after 2 of 5 curves (those are
    // printed): " followed by the channel's failure; with none measured that failure stands alone.
    QString text = channel_failure(channel, failure);
    if (measured > 0) {
        text = QStringLiteral("measuring stopped after %1 of %2 curves (those are printed): %3")
                   .arg(measured)
                   .arg(count)
                   .arg(text);
    }
    return text;
}

}  // namespace

// Checks the whole command line before the measurer is created, so a malformed one reaches no
// device. Curves are then measured into a list that outlives the try block, and whatever was
// measured is printed before the failure is reported. A failure gives 1 even when some curves were
// printed.
int run_measure(const QStringList& arguments) {
    CommandParser parser(QStringLiteral("tarvel-cli measure"),
                         QStringLiteral("Measures curves from one channel with the given modes "
                                        "and prints them, as CSV in the plot's export format or "
                                        "as JSON measurement objects (a list of them for more "
                                        "than one curve)."));
    parser.options().add_text({QStringLiteral("--channel")}, QStringLiteral("channel"),
                              QStringLiteral("PATH"),
                              QStringLiteral("channel path: \"virtual\", a device "
                                             "address such as com:///dev/ttyACM0 (checked "
                                             "against the compatibility file cur.ini) or a "
                                             "network measurer's xmlrpc://HOST[:PORT]"),
                              appcore::OptionParser::Arity::REQUIRED);
    add_frequency_option(parser);
    add_voltage_option(parser);
    add_current_option(parser);
    parser.options().add_text(
        {QStringLiteral("--settings")}, QStringLiteral("settings"), QStringLiteral("JSON"),
        QStringLiteral("a JSON measurement-settings object (as \"search\" prints it) instead of "
                       "the modes; a network measurer without it measures with its own "
                       "settings"));
    parser.options().add_integer({QStringLiteral("--count")}, QStringLiteral("count"),
                                 QStringLiteral("N"),
                                 QStringLiteral("number of curves (default 1)"),
                                 appcore::OptionParser::Arity::EXACTLY_ONE, 1);
    parser.options().add_text({QStringLiteral("--format")}, QStringLiteral("format"),
                              QStringLiteral("FORMAT"),
                              QStringLiteral("output format: csv or json (default csv)"),
                              appcore::OptionParser::Arity::EXACTLY_ONE, CSV);
    appcore::add_poll_ms_option(parser.options());
    const ParsedCommand command = parser.parse(arguments);
    const appcore::ParsedOptions& options = command.options;

    // The channel is a required option, so it is dereferenced below without a check.
    const std::optional<QString> channel = options.text(QStringLiteral("channel"));
    // The modes are read for a network channel too, so a name that is no mode is reported as an
    // invalid choice before the check that refuses modes there.
    const appcore::Frequency frequency = frequency_option(parser, options);
    const appcore::Voltage voltage = voltage_option(parser, options);
    const appcore::Current current = current_option(parser, options);
    // The option has a default of 1, so the value is present when --count is left out.
    const int count = *options.integer(QStringLiteral("count"));
    if (count < 1) {
        parser.fail(QStringLiteral("argument --count: must be at least 1"));
    }
    // Compared in lower case, so "CSV" is accepted; the message below quotes the value as typed.
    const QString format = options.text(QStringLiteral("format"))->toLower();
    if (format != CSV && format != JSON) {
        parser.fail(
            QStringLiteral("argument --format: invalid choice: '%1' (choose from csv, json)")
                .arg(*options.text(QStringLiteral("format"))));
    }

    const bool network = appcore::is_network_path(*channel);
    // Asks which options were typed instead of looking at the values read above, where a default
    // and the same mode typed out look alike.
    if (const std::optional<QString> mode = given_mode_option(options); network && mode) {
        parser.fail(QStringLiteral("argument %1: the modes do not apply to a network measurer: "
                                   "give --settings")
                        .arg(*mode));
    }
    const std::optional<core::MeasurementSettings> given =
        settings_option(parser, options.text(QStringLiteral("settings")));

    // Lives from before the measurer is created until the return, so it outlives the measurer,
    // which is destroyed at the end of the try block.
    LoggedErrors logged_errors;
    // These stand outside the try block so that an exception in the third reading still leaves two
    // curves and their settings to print.
    std::optional<core::MeasurementSettings> settings;
    std::vector<core::IVCurve> curves;
    std::optional<QString> failure;
    try {
        const std::unique_ptr<core::IVMeasurerBase> measurer =
            appcore::create_tool_measurer(*channel);
        measurer->set_readiness_pace(appcore::poll_ms_pace(options));
        // A network measurer without given settings measures with its own.
        if (given || !network) {
            // Given settings win over the modes; the modes, typed or default, are used only for a
            // channel that is not a network one.
            measurer->set_settings(
                given ? *given : appcore::settings_from_modes(frequency, voltage, current));
        }
        // What the device took, which may differ from what it was given (a precharge the
        // network measurer does not pass on).
        settings = measurer->get_settings();
        failure = measure_curves(*measurer, count, logged_errors, curves);
        measurer->close_device();
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error_text(error));
    }

    // Curves are stored only after settings was filled, so settings has a value here. The results
    // go out first: when standard output refuses them, print_result throws and the failure below
    // is not printed.
    if (!curves.empty()) {
        print_result(format == CSV ? as_csv(curves) : as_json(curves, *settings, count));
    }
    if (failure) {
        print_failure(failure_text(*channel, *failure, curves.size(), count));
        return 1;
    }
    return 0;
}

}  // namespace tarvel::cli
