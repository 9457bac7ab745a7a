/*
 * Measures the two channels one step per async_measure call and signals the curves together with
 * the modes they were taken with. Each step applies changed modes, measures the unfrozen channels
 * under guard_, then either emits curves_ready or goes on to reconnect. After a good step the next
 * one must be asked for from outside; after a failure or a lost device the worker schedules it
 * itself. guard_ remembers a lost device across calls until a reconnection resets it, and
 * last_applied_ tells whether the measurers still need their settings. Separate failure counters
 * keep repeated failures from flooding the log.
 */
#include "app/oscilloscope/oscilloscope_measurer.h"

#include <QTimer>
#include <array>

#include "appcore/measurer_factory.h"
#include "appcore/usb_ordering.h"
#include "core/errors.h"
#include "core/ivmeasurer/readiness_wait.h"
#include "core/ivmeasurer/safe_open_errors.h"
#include "core/log.h"

namespace tarvel::app {
namespace {

constexpr double CHANNEL_A_VIRTUAL_NOMINAL = 1000.0;

QString true_or_false(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QStringList to_string_list(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) {
        list << QString::fromStdString(text);
    }
    return list;
}

}  // namespace

OscilloscopeMeasurer::OscilloscopeMeasurer(const QString& channel_a_path,
                                           const QString& channel_b_path,
                                           appcore::Frequency frequency, appcore::Voltage voltage,
                                           appcore::Current current, QObject* parent,
                                           MeasuringEnvironment environment)
    : QObject(parent),
      channel_a_path_(channel_a_path),
      channel_b_path_(channel_b_path),
      frequency_(frequency),
      voltage_(voltage),
      current_(current),
      environment_(std::move(environment)) {
    register_measuring_metatypes();
    if (!environment_.clock) {
        environment_.clock = core::steady_measurer_clock();
    }
    // The lambda copies the clock, so the default clock has to be filled in first; otherwise the
    // virtual measurers would be created with a null one.
    if (!environment_.make_virtual) {
        environment_.make_virtual = [clock = environment_.clock] {
            return appcore::create_virtual_measurer(clock);
        };
    }
    system_ = init_measurement_system(false);
    // A device error here does not fail construction: guard_ keeps it, and the first step then
    // goes on to reconnect instead of delivering curves.
    guard_.run([this] {
        for (const auto& measurer : system_.measurers()) {
            measurer->open_device();
        }
    });
}

OscilloscopeMeasurer::~OscilloscopeMeasurer() = default;

// Creates a measurer for each virtual or hardware path and skips a path that is neither. The order
// of the result matters: measure_step takes index 0 as the reference and index 1 as the test
// channel. A lone measurer becomes "ref" whichever path it came from. An empty system means that
// creation failed or that there was nothing to create, and the next step that needs the reference
// tries again.
core::MeasurementSystem OscilloscopeMeasurer::init_measurement_system(bool force_open) {
    core::MeasurementSystem::Measurers measurers;
    const std::array<const QString*, 2> paths = {&channel_a_path_, &channel_b_path_};
    for (std::size_t channel = 0; channel < paths.size(); ++channel) {
        const QString& path = *paths[channel];
        if (appcore::is_virtual_path(path)) {
            std::unique_ptr<core::IVMeasurerBase> measurer = environment_.make_virtual();
            if (channel == 0) {
                measurer->set_value_to_parameter("nominal", CHANNEL_A_VIRTUAL_NOMINAL);
            }
            measurers.push_back(std::move(measurer));
        } else if (appcore::is_hardware_path(path)) {
            TARVEL_LOG_INFO(QStringLiteral("Try to create RAVO for %1 (force open = %2)")
                                .arg(path, true_or_false(force_open)));
            try {
                measurers.push_back(appcore::create_ravo10_measurer(path, force_open));
            } catch (const core::BadFirmwareVersion& error) {
                // Returns at once instead of leaving the loop: send_status below would emit
                // devices_not_correct(false) and wipe out the firmware report just sent.
                Q_EMIT devices_not_correct(true, QString::fromStdString(error.controller_name()),
                                           QString::fromStdString(error.library_version()),
                                           QString::fromStdString(error.firmware_version()),
                                           to_string_list(error.firmware_masks()));
                Q_EMIT devices_ready(false);
                return core::MeasurementSystem();
            } catch (const std::exception&) {
                // Absent device, busy port, other model, no compatibility file: no system.
                measurers.clear();
                // Channel A's measurer may already be in the list; clearing it as well makes the
                // result all or nothing, and the empty list is reported as not ready below.
                break;
            }
        }
    }
    if (measurers.empty()) {
        send_status(false);
    } else if (measurers.size() == 1) {
        measurers.front()->set_name("ref");
    } else {
        // Sorting may swap the two channels, so the names are given only afterwards.
        measurers = appcore::sort_devices_by_usb_numbers(std::move(measurers), false,
                                                         environment_.list_ports());
        measurers[0]->set_name("ref");
        measurers[1]->set_name("test");
    }
    return core::MeasurementSystem(std::move(measurers));
}

// Withdraws any earlier firmware report before telling the readiness, so receivers get the two
// signals in this order.
void OscilloscopeMeasurer::send_status(bool ready) {
    Q_EMIT devices_not_correct(false, QString(), QString(), QString(), QStringList());
    Q_EMIT devices_ready(ready);
}

void OscilloscopeMeasurer::apply_settings_if_changed() {
    const Modes modes{frequency_, voltage_, current_};
    if (last_applied_ == modes) {
        return;
    }
    settings_ = appcore::settings_from_modes(frequency_, voltage_, current_);
    // Until every measurer has taken them, no modes count as applied: a failed application is
    // repeated at the next step, even when the operator goes back to the earlier modes.
    last_applied_.reset();
    // all_ok() stays false after an earlier loss even if this block passes, so it proves success
    // only when it was true before as well.
    const bool was_ok = guard_.all_ok();
    guard_.run([this] { system_.set_settings(*settings_); });
    if (was_ok && guard_.all_ok()) {
        last_applied_ = modes;
    }
}

// Starts no measuring; that begins with the first async_measure call. A device error in the
// calibration does not keep the settings from being tried.
void OscilloscopeMeasurer::start() {
    reporting_errors([this] {
        guard_.run([this] { system_.calibrate(); });
        apply_settings_if_changed();
    });
}

// The stop signal reaches this slot only when the measurer thread's queue gets to it, which
// may be behind a step blocked in a readiness poll; the stop itself is request_stop(), called
// directly by the thread's owner. Nothing is left to do here: the devices close with the
// measurement system when the worker is destroyed.
void OscilloscopeMeasurer::stop() {}

void OscilloscopeMeasurer::async_measure() {
    if (stop_requested_) {
        return;
    }
    // While a step keeps failing, or a lost device is being reconnected, what the device
    // library says during the step is quiet too.
    const bool step_heard = step_failures_.begin_attempt();
    loss_heard_ = device_losses_.begin_attempt();
    // The step is heard only if neither its own failures nor device losses are being quieted and
    // no reconnection is failing. Both begin_attempt calls are made beforehand, so each counter
    // sees every step.
    step_heard_ = step_heard && loss_heard_ && !reconnect_failures_.failing();
    const bool done = reporting_errors([this] { measure_step(); });
    if (!done) {
        // Nothing else would ask again: keep the live view going.
        QTimer::singleShot(environment_.resume_delay, this, &OscilloscopeMeasurer::async_measure);
        return;
    }
    if (const std::optional<int> failures = step_failures_.succeeded()) {
        TARVEL_LOG_INFO(QStringLiteral("Measuring goes on after %1 failed steps").arg(*failures));
    }
}

// Spaces the starts of steps, not the gaps between them. With an interval of 0.1 s and a last
// start at 5.00, a call at 5.03 sleeps 0.07 s. A call at 5.20 goes on at once, and the next
// interval counts from 5.20, so lost time is not made up.
void OscilloscopeMeasurer::keep_step_interval() {
    if (environment_.step_interval.count() == 0) {
        return;
    }
    core::MeasurerClock& clock = *environment_.clock;
    const double interval = std::chrono::duration<double>(environment_.step_interval).count();
    if (last_step_start_) {
        const double left = *last_step_start_ + interval - clock.now();
        if (left > 0.0) {
            clock.sleep_for(left);
        }
    }
    last_step_start_ = clock.now();
}

void OscilloscopeMeasurer::measure_step() {
    measured_device_.clear();
    keep_step_interval();
    // Held in an optional so that it can be ended before the step's own messages further down; an
    // exception ends it too.
    std::optional<core::QuietLog> quiet(std::in_place, !step_heard_);
    apply_settings_if_changed();
    guard_.run([this] {
        const auto& measurers = system_.measurers();
        if (!reference_frozen_) {
            if (measurers.empty()) {
                // IndexError is one of the exact types guard_ swallows, so a missing measurer
                // takes the same way as a lost device, down to reconnect_periodic_task, which
                // rebuilds the system.
                throw IndexError("Channel A (reference) has no measurer");
            }
            std::optional<ChannelCurve> curve = measure_channel(*measurers[0]);
            if (!curve) {
                return;
            }
            reference_curve_ = std::move(*curve);
        }
        if (!test_frozen_) {
            // With a single measurer this stays the empty curve, so an unfrozen test channel does
            // not keep showing an older one.
            std::optional<ChannelCurve> curve = ChannelCurve();
            if (measurers.size() == 2) {
                curve = measure_channel(*measurers[1]);
            }
            if (!curve) {
                return;
            }
            test_curve_ = std::move(*curve);
        }
        // The settings application before this block may have lost a device, and then ready must
        // not be signalled even though both channels were read.
        if (!measurers.empty() && guard_.all_ok()) {
            send_status(true);
        }
        if (reference_frozen_ && test_frozen_) {
            // Nothing was measured: the step still takes a poll's time, so that two frozen
            // curves are delivered at the pace of live ones, not thousands of times a second.
            environment_.clock->sleep_for(core::READINESS_POLL_SECONDS);
        }
    });
    quiet.reset();
    // measure_channel may have ended the block without a curve and without an error, so the stop
    // is checked before all_ok() can let a half-updated pair through.
    if (stop_requested_) {
        return;
    }
    if (guard_.all_ok()) {
        // An empty optional compares less than 1, so neither a step without earlier losses nor one
        // after a single loss is logged.
        if (const std::optional<int> losses = device_losses_.succeeded(); losses > 1) {
            TARVEL_LOG_INFO(
                QStringLiteral("Measuring goes on after %1 steps that lost a device").arg(*losses));
        }
        // The modes every measurer took, not merely the ones asked for.
        const auto [frequency, voltage, current] = *last_applied_;
        // last_applied_ holds a value here: all_ok() now means it was true throughout the step, so
        // the settings application either succeeded or was not needed.
        Q_EMIT curves_ready(reference_curve_, test_curve_, frequency, voltage, current);
        return;
    }
    // A device that is lost again at every step (one that is never ready) is told once a
    // minute, as a failed reconnection is. Without measurers it is the rebuild that fails.
    if (const std::optional<int> since =
            system_.measurers().empty() ? std::nullopt : device_losses_.failed();
        since.value_or(0) > 0) {
        TARVEL_LOG_INFO(QStringLiteral("%1 steps lost a device since the last report").arg(*since));
    }
    reconnect_periodic_task();
    // No curves were sent, so no receiver will ask for the next step; the delay applies even when
    // the reconnection has just worked.
    QTimer::singleShot(environment_.retry_delay, this, &OscilloscopeMeasurer::async_measure);
}

// Needs settings_ from an earlier apply_settings_if_changed, since the timeout is derived from
// them. measured_device_ stays set when a call throws, which lets report_error name the device; it
// is cleared only once the curve has been read.
std::optional<ChannelCurve> OscilloscopeMeasurer::measure_channel(core::IVMeasurerBase& measurer) {
    measured_device_ = QString::fromStdString(measurer.description());
    measurer.trigger_measurement();
    const core::ReadinessWait wait{*environment_.clock, measurer.poll_schedule(environment_.pace),
                                   core::readiness_timeout(*settings_), &stop_requested_};
    if (!core::wait_until_ready([&measurer] { return measurer.measurement_is_ready(); }, wait,
                                measurer.description())) {
        return std::nullopt;
    }
    ChannelCurve curve = ChannelCurve::from_curve(measurer.get_last_iv_curve());
    measured_device_.clear();
    return curve;
}

// Zeroes the unfrozen curves, rebuilds the system if it has no measurers, then reconnects. Freshly
// built measurers go through reconnect() in the same call.
void OscilloscopeMeasurer::reconnect_periodic_task() {
    if (!reference_frozen_) {
        reference_curve_ = ChannelCurve::zero();
    }
    if (!test_frozen_) {
        test_curve_ = ChannelCurve::zero();
    }
    if (system_.measurers().empty()) {
        rebuild_measurement_system();
        if (system_.measurers().empty()) {
            return;
        }
    }
    send_status(false);
    // Heard with the step that lost the device, and once a minute while reconnecting fails.
    const bool heard =
        reconnect_failures_.begin_attempt() && (step_heard_ || reconnect_failures_.failing());
    bool reconnected = false;
    {
        const core::QuietLog quiet(!heard);
        try {
            reconnected = system_.reconnect();
        } catch (const std::exception&) {
            reconnected = false;
        }
    }
    // The quiet block has ended, so this line is not muted itself. A success is told even after a
    // quiet attempt if the loss or earlier failures had to do with it.
    if (heard || (reconnected && (loss_heard_ || reconnect_failures_.failing()))) {
        TARVEL_LOG_INFO(QStringLiteral("Reconnection status: %1").arg(true_or_false(reconnected)));
    }
    if (!reconnected) {
        const std::optional<int> since = reconnect_failures_.failed();
        if (since.value_or(0) > 0) {
            TARVEL_LOG_INFO(QStringLiteral("%1 reconnection attempts failed since the last report")
                                .arg(*since));
        }
        return;
    }
    if (const std::optional<int> failures = reconnect_failures_.succeeded()) {
        TARVEL_LOG_INFO(
            QStringLiteral("Reconnected after %1 failed reconnection attempts").arg(*failures));
    }
    // Must come before the settings are applied: with the old error still kept, they would not
    // count as applied and no later step would reach curves_ready.
    guard_.reset_error();
    send_status(true);
    // The reopened devices start from their defaults.
    last_applied_.reset();
    apply_settings_if_changed();
    // A device lost again here is kept by guard_, so the next step comes back to reconnecting.
    guard_.run([this] { system_.trigger_measurements(); });
}

// Only the log is quieted on repeated attempts; the status signals from init_measurement_system
// still go out each time.
void OscilloscopeMeasurer::rebuild_measurement_system() {
    const bool heard = rebuild_failures_.begin_attempt();
    {
        const core::QuietLog quiet(!heard);
        system_ = init_measurement_system(false);
    }
    if (!system_.measurers().empty()) {
        if (const std::optional<int> failures = rebuild_failures_.succeeded()) {
            TARVEL_LOG_INFO(
                QStringLiteral("Measurers created after %1 failed attempts").arg(*failures));
        }
        return;
    }
    const std::optional<int> since = rebuild_failures_.failed();
    if (since.value_or(0) > 0) {
        TARVEL_LOG_INFO(
            QStringLiteral("%1 attempts to create the measurers failed since the last report")
                .arg(*since));
    }
}

// A device lost during calibration is not reported here; guard_ keeps it and the next step
// reconnects.
void OscilloscopeMeasurer::calibrate_oscilloscopes() {
    reporting_errors([this] { guard_.run([this] { system_.calibrate(); }); });
}

void OscilloscopeMeasurer::force_start_ravo() {
    reporting_errors([this] {
        system_ = init_measurement_system(true);
        apply_settings_if_changed();
    });
}

// Only stores the choice, as do the two setters below; the next step compares all three modes with
// last_applied_. A mode changed and changed back between two steps therefore sends nothing to the
// devices.
void OscilloscopeMeasurer::set_frequency(appcore::Frequency frequency) {
    frequency_ = frequency;
}

void OscilloscopeMeasurer::set_voltage(appcore::Voltage voltage) {
    voltage_ = voltage;
}

void OscilloscopeMeasurer::set_current(appcore::Current current) {
    current_ = current;
}

// Takes effect at the next step: a frozen channel is no longer measured or zeroed, and its last
// curve is delivered again with each pair.
void OscilloscopeMeasurer::set_freeze_reference_curve(bool frozen) {
    reference_frozen_ = frozen;
}

void OscilloscopeMeasurer::set_freeze_test_curve(bool frozen) {
    test_frozen_ = frozen;
}

// Device errors inside guard_.run have been swallowed by then, so what arrives here is unexpected.
// False tells async_measure to schedule the next step.
bool OscilloscopeMeasurer::reporting_errors(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        report_error(QString::fromStdString(error_text(error)), std::current_exception());
    }
    return false;
}

void OscilloscopeMeasurer::report_error(const QString& message, const std::exception_ptr& error) {
    const QString source = measured_device_;
    measured_device_.clear();
    // An empty result keeps this failure out of the log; a number is how many went unlogged since
    // the last report, so 0 adds no second line and 41 does.
    if (const std::optional<int> since = step_failures_.failed()) {
        TARVEL_LOG_ERROR(
            QStringLiteral("Measuring stopped by an unexpected error: %1").arg(message));
        if (*since > 0) {
            TARVEL_LOG_ERROR(QStringLiteral("%1 steps failed since the last report").arg(*since));
        }
    }
    // Sent for every failure, including those kept out of the log.
    Q_EMIT unexpected_error(message, source, error);
}

}  // namespace tarvel::app
