// tarvel-cli plan scan: every pin of a plan measured through a multiplexer, the curves stored
// as reference or test measurements and the plan written. A fault on the way keeps what was
// measured before it: the plan is written with those pins before the error is reported, and
// so does SIGINT or SIGTERM, after the pin being measured.

#include <set>

#include "appcore/count_text.h"
#include "appcore/measurer_factory.h"
#include "appcore/poll_option.h"
#include "appcore/report/board_comparison.h"
#include "appcore/results/board_parts.h"
#include "cli/command_parser.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/mode_options.h"
#include "cli/multiplexer_url.h"
#include "cli/results_options.h"
#include "cli/stop_signals.h"
#include "core/errors.h"
#include "core/filemanager/board_files.h"
#include "core/measurementmanager/measurement_plan.h"

namespace tarvel::cli {
namespace {

const QString NOT_FINITE = QStringLiteral(
    "the device gave a curve with a value that is not a finite number (a device error)");

// "pin 4 (R1, pin 2)": the walk position from 1, the element's name (or number) and the pin
// within it from 1.
QString pin_name(const core::Board& board, const core::MeasurementPlan& plan, int index) {
    // position_of turns the index of the walk into an element and a pin within it, both counted
    // from 0, hence the additions of 1 in the texts.
    const auto [element, pin] = plan.position_of(index);
    const std::optional<std::string>& name = board.elements[element].name;
    // An empty name is treated like a missing one: the element with index 2 is then called
    // "element 3".
    const QString element_name = name && !name->empty()
                                     ? QString::fromStdString(*name)
                                     : QStringLiteral("element %1").arg(element + 1);
    return QStringLiteral("pin %1 (%2, pin %3)").arg(index + 1).arg(element_name).arg(pin + 1);
}

// Meant for pins that the plan lists as having no usable output, so there are two cases: the pin
// has no output at all, or it has one that this multiplexer lacks. For any other pin the second
// text would be untrue.
QString skip_reason(const core::Pin& pin) {
    if (!pin.multiplexer_output) {
        return QStringLiteral("it has no multiplexer output");
    }
    const core::MultiplexerOutput& output = *pin.multiplexer_output;
    // A module or channel number missing from the plan is shown as 0.
    return QStringLiteral("the multiplexer has no module %1 channel %2")
        .arg(output.module_number.value_or(0))
        .arg(output.channel_number.value_or(0));
}

// The settings of a pin: those of its reference measurement, unless the modes are forced or
// it has none.
core::MeasurementSettings pin_settings(const core::Pin& pin, const core::MeasurementSettings& modes,
                                       bool force_modes) {
    // Forcing skips the look at the reference altogether. Otherwise a pin with a reference keeps
    // its own settings, which makes a test curve comparable with it, and the modes of the command
    // line fill in for pins without one.
    if (!force_modes) {
        if (const std::optional<core::Measurement> reference = pin.get_reference_measurement()) {
            return reference->settings;
        }
    }
    return modes;
}

// parse_options fills this by position, so the order of the fields is part of its contract. The
// two flags stand side by side with the same type: swapping them here alone would compile and
// exchange their meaning.
struct ScanOptions {
    QString plan_path;
    QString channel;
    QString multiplexer;
    bool as_test = false;
    bool force_modes = false;
    QString output;
    core::MeasurementSettings modes;
    std::optional<RecordRequest> record;
    core::ReadinessPace pace;
};

// Everything the scan needs from the command line is gathered into one value, and contradictions
// are refused here, before a plan is loaded or a device opened.
ScanOptions parse_options(const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("tarvel-cli plan scan"),
        QStringLiteral("Walks every pin of a plan: switches the multiplexer to the pin's output, "
                       "measures with the settings of the pin's reference measurement (or the "
                       "given modes) and stores the curve as the pin's reference (default) or "
                       "test measurement, then writes the plan. Progress goes to standard error "
                       "(pin k of n); pins without a usable multiplexer output are named and "
                       "skipped. Exit status 0 when every pin was measured, 1 otherwise; after a "
                       "fault the plan holds every pin measured before it. SIGINT or SIGTERM "
                       "stops the scan once the pin being measured is done and writes the pins "
                       "measured so far, with exit status 130 or 143 (a second signal ends it at "
                       "once)."));
    parser.add_positional(QStringLiteral("PLAN"), QStringLiteral("board file to scan"));
    parser.options().add_text({QStringLiteral("--channel")}, QStringLiteral("channel"),
                              QStringLiteral("PATH"),
                              QStringLiteral("measurer: \"virtual\" or a device "
                                             "address, checked against the compatibility file "
                                             "cur.ini"),
                              appcore::OptionParser::Arity::REQUIRED);
    parser.options().add_text({QStringLiteral("--mux")}, QStringLiteral("mux"),
                              QStringLiteral("URL"),
                              QStringLiteral("multiplexer: \"virtual\" or a device "
                                             "address"),
                              appcore::OptionParser::Arity::REQUIRED);
    parser.options().add_flag({QStringLiteral("--reference")}, QStringLiteral("reference"),
                              QStringLiteral("store the curves as reference measurements "
                                             "(default)"));
    parser.options().add_flag({QStringLiteral("--test")}, QStringLiteral("test"),
                              QStringLiteral("store the curves as test measurements"));
    parser.options().add_flag({QStringLiteral("--force-modes")}, QStringLiteral("force_modes"),
                              QStringLiteral("measure every pin with the given modes, also pins "
                                             "with settings of their own"));
    parser.options().add_text({QStringLiteral("-o"), QStringLiteral("--output")},
                              QStringLiteral("output"), QStringLiteral("OUT"),
                              QStringLiteral("the .uzf archive to write"),
                              appcore::OptionParser::Arity::REQUIRED);
    add_frequency_option(parser);
    add_voltage_option(parser);
    add_current_option(parser);
    add_record_options(parser);
    appcore::add_poll_ms_option(parser.options());
    const ParsedCommand command = parser.parse(arguments);
    const appcore::ParsedOptions& options = command.options;
    // --reference only spells out the default and is not kept: without --test the curves are
    // stored as references in any case. It is read here to refuse the two together.
    if (options.flag(QStringLiteral("reference")) && options.flag(QStringLiteral("test"))) {
        parser.fail(QStringLiteral("argument --test: not allowed with argument --reference"));
    }
    std::optional<RecordRequest> record = record_request(parser, options);
    // A record holds a comparison of test curves with reference curves, and a scan that stores
    // references yields no new test curves to judge.
    if (record && !options.flag(QStringLiteral("test"))) {
        parser.fail(QStringLiteral("argument --record: only with --test"));
    }
    // The values follow the order of the fields of ScanOptions. Channel, multiplexer and output
    // are dereferenced without a test because their options are registered as REQUIRED.
    return ScanOptions{command.positionals[0],
                       *options.text(QStringLiteral("channel")),
                       *options.text(QStringLiteral("mux")),
                       options.flag(QStringLiteral("test")),
                       options.flag(QStringLiteral("force_modes")),
                       *options.text(QStringLiteral("output")),
                       appcore::settings_from_modes(frequency_option(parser, options),
                                                    voltage_option(parser, options),
                                                    current_option(parser, options)),
                       std::move(record),

                       appcore::poll_ms_pace(options)};
}

// Measures the current pin of the plan and stores its curve. False, storing nothing, for a
// curve with a value that is not a finite number: a device error of this pin alone, and a plan
// holding it could not be written.
bool measure_pin(core::MeasurementPlan& plan, const ScanOptions& scan) {
    // The measurer is the plan's own, so the curve taken here is the one that the save calls below
    // store.
    core::IVMeasurerBase& measurer = plan.measurer();
    // The pin meant is the plan's current one, so go_pin must have run for it. The settings are
    // set anew for each pin, as neighbours may have been measured with different ones.
    measurer.set_settings(pin_settings(*plan.get_current_pin(), scan.modes, scan.force_modes));
    // The test stands between measuring and saving, so a bad curve never enters the board, and a
    // curve the pin already had stays in place.
    if (!measurer.measure_iv_curve().is_finite()) {
        return false;
    }
    // The save calls take no curve but use the last one measured; nothing else may be measured in
    // between.
    if (scan.as_test) {
        plan.save_last_measurement_as_test();
    } else {
        plan.save_last_measurement_as_reference();
    }
    return true;
}

// Gives the number with its noun, "1 pin" or "3 pins", as a std::string for the exception texts.
std::string pins(int count) {
    return appcore::count_text(static_cast<std::size_t>(count), "pin", "pins").toStdString();
}

// Writes the plan of a scan that stopped short and says where its measured pins are, or why
// they could not be written: "the 2 pins measured before it are in out.uzf".
std::string write_partial_plan(const ScanOptions& scan, const core::Board& board, int measured,
                               const std::string& when) {
    // The caller's text brings its own leading space or is empty: with 1 pin and "" the sentence
    // reads "the 1 pin measured is in out.uzf".
    const std::string subject = "the " + pins(measured) + " measured" + when;
    // The callers are in the middle of reporting why the scan stopped. An exception from the save
    // would replace that reason, so it is caught and made part of the sentence instead.
    try {
        const std::string written = core::save_board_to_duza(scan.output.toStdString(), board);
        return subject + (measured == 1 ? " is in " : " are in ") + written;
    } catch (const std::exception& error) {
        return subject + " could not be written: " + error_text(error);
    }
}

}  // namespace

// The walk stores curves in one board, and each way out of the loop writes that same board. A stop
// signal, a fault and skipped pins all end with the partial plan and a message that says where it
// is; only a scan that measured every pin goes on to the plain save and the record.
int run_plan_scan(const QStringList& arguments) {
    const ScanOptions scan = parse_options(arguments);
    const QDateTime started = QDateTime::currentDateTimeUtc();
    // Found out now rather than after the whole board was measured.
    core::check_board_destination(scan.output.toStdString());
    // Not const, because the measurement plan stores the curves in this very board, and this is
    // the object saved later.
    core::Board board = core::load_board_from_duza(scan.plan_path.toStdString());
    // A channel path that no measurer matches gives a null pointer, which is turned into an error
    // before anything is called on it.
    const std::unique_ptr<core::IVMeasurerBase> measurer = appcore::create_measurer(scan.channel);
    if (!measurer) {
        throw ValueError("No measurer for the channel path '" + scan.channel.toStdString() +
                         "': give \"virtual\" or a device address containing \"com:\"");
    }
    // The pace is set before the device is opened, so it is in place from the first exchange on.
    measurer->set_readiness_pace(scan.pace);
    measurer->open_device();
    const std::unique_ptr<core::AnalogMultiplexerBase> multiplexer =
        open_multiplexer(scan.multiplexer);
    // The plan works with the board, the measurer and the multiplexer owned by this function. They
    // are declared before it and so are destroyed after it.
    core::MeasurementPlan plan(board, *measurer, multiplexer.get());

    // Asked once before the walk and kept as a set, as the loop looks up every index in it.
    const std::vector<int> unusable = plan.get_pins_without_multiplexer_outputs();
    const std::set<int> skipped(unusable.begin(), unusable.end());
    const int count = plan.pins_number();
    int measured = 0;
    // Created after the devices are open and just before the walk. Signals are looked at between
    // pins only; one that arrives during the last pin finds no further turn of the loop, and the
    // scan ends as a complete one.
    const StopSignals stop_signals;
    for (int index = 0; index < count; ++index) {
        // Asked before a pin is begun, so the pin that was being measured when the signal came is
        // finished and stored first.
        if (const int signal = stop_signals.received()) {
            print_failure(QString::fromStdString(std::string("stopped by ") + signal_name(signal) +
                                                 " before pin " + std::to_string(index + 1) +
                                                 " of " + std::to_string(count) + "; " +
                                                 write_partial_plan(scan, board, measured, "")));
            // The usual shell convention for a process ended by a signal: SIGINT is 2 and gives
            // 130, SIGTERM is 15 and gives 143.
            return 128 + signal;
        }
        const QString name = pin_name(board, plan, index);
        print_step(QStringLiteral("pin %1 of %2: %3").arg(index + 1).arg(count).arg(name));
        // Skipped pins do not raise the count of measured ones, so a single one is enough to make
        // the scan end with the error after the loop.
        if (skipped.count(index) != 0) {
            print_progress(QStringLiteral("warning: %1 skipped: %2")
                               .arg(name, skip_reason(*plan.get_pin_with_index(index))));
            continue;
        }
        // An exception ends the whole scan, as the following pins would use the same devices,
        // whereas a curve that is not finite costs only its own pin.
        try {
            // Makes the pin the current one and has to come first, since measure_pin reads its
            // settings from the current pin and stores the curve there.
            plan.go_pin(index);
            if (!measure_pin(plan, scan)) {
                print_progress(QStringLiteral("warning: %1 skipped: %2").arg(name, NOT_FINITE));
                continue;
            }
            // Raised only once the curve is stored, so the number in the messages agrees with what
            // the written plan holds.
            ++measured;
        } catch (const std::exception& error) {
            // The parts join to, for example, "pin 4 (R1, pin 2): <error>; the 3 pins measured
            // before it are in out.uzf".
            throw RuntimeError(name.toStdString() + ": " + error_text(error) + "; " +
                               write_partial_plan(scan, board, measured, " before it"));
        }
    }
    // Reached when the walk came to its end but left pins out. The plan is still written, inside
    // the error text: 10 of 12 pins give "2 of 12 pins were not measured; the 10 pins measured are
    // in out.uzf". A plan without pins has 0 of 0 and passes.
    if (measured != count) {
        const int missing = count - measured;
        throw RuntimeError(std::to_string(missing) + " of " + pins(count) +
                           (missing == 1 ? " was" : " were") + " not measured; " +
                           write_partial_plan(scan, board, measured, ""));
    }
    // Saved and its path printed before the record is tried, so a failing record does not cost the
    // measurements.
    const std::string written = core::save_board_to_duza(scan.output.toStdString(), board);
    print_result(QString::fromStdString(written) + QLatin1Char('\n'));
    // The curves just measured against the plan's reference curves; a pin without a test
    // curve is not compared rather than compared with itself.
    const core::Board reference = appcore::results::reference_part(board);
    // The comparison is an argument and so is made even when no record was asked for. It uses the
    // default threshold because this command has no option for one.
    const bool recorded = record_if_asked(
        scan.record,
        appcore::report::compare_boards(reference, appcore::results::test_part(board),
                                        appcore::report::default_threshold()),
        {scan.plan_path, &reference, started});
    // Only a failed record changes the status. Pins that fail against their reference do not, as
    // judging the board is the work of plan compare.
    return recorded ? 0 : 1;
}

}  // namespace tarvel::cli
