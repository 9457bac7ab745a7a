#pragma once

// The live measuring loop. Built in the GUI thread, then moved to the measurer thread, where
// every slot, timer and device call runs. It owns the channels' measurers in a measurement
// system (index 0 is channel A, the reference; index 1 channel B, the test), measures the
// unfrozen channels one after the other on each request and delivers the pair with the modes
// in force. A lost device is reconnected, 10 ms after each attempt, until it is back.

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "app/oscilloscope/channel_curve.h"
#include "app/oscilloscope/device_errors_handler.h"
#include "app/oscilloscope/measuring_metatypes.h"
#include "appcore/modes.h"
#include "appcore/serial_ports.h"
#include "core/ivmeasurer/measurer_clock.h"
#include "core/ivmeasurer/readiness_pace.h"
#include "core/measurementmanager/measurement_system.h"
#include "core/repeated_failure.h"

namespace tarvel::app {

// What the loop takes from its surroundings; tests and benchmarks hand in their own.
struct MeasuringEnvironment {
    core::ReadinessPace pace;                    // of the readiness polls of a channel
    std::shared_ptr<core::MeasurerClock> clock;  // sleeps between polls; null: steady clock
    // The shortest time from the start of one measuring step to the start of the next; zero
    // for none. A device-paced live view gives the screen's frame time, so that pairs come no
    // faster than they can be shown and each one drawn is freshly measured.
    std::chrono::microseconds step_interval{0};
    std::chrono::milliseconds retry_delay{10};     // after a reconnection attempt
    std::chrono::milliseconds resume_delay{1000};  // after a step ended by an unexpected error
    std::function<std::vector<appcore::SerialPortDescription>()> list_ports =
        appcore::list_serial_ports;
    // The measurer of a "virtual" channel, open when returned; if unset, a simulated measurer
    // on the clock above.
    std::function<std::unique_ptr<core::IVMeasurerBase>()> make_virtual;
};

class OscilloscopeMeasurer : public QObject {
    Q_OBJECT

  public:
    // Builds the measurement system from the channel paths ("virtual", an address containing
    // "com:", anything else for no measurer) and opens its measurers.
    OscilloscopeMeasurer(const QString& channel_a_path, const QString& channel_b_path,
                         appcore::Frequency frequency = appcore::Frequency::FREQUENCY_100HZ,
                         appcore::Voltage voltage = appcore::Voltage::VOLTAGE_5V,
                         appcore::Current current = appcore::Current::CURRENT_2_5MA,
                         QObject* parent = nullptr, MeasuringEnvironment environment = {});
    ~OscilloscopeMeasurer() override;

    // For inspection while the loop is idle (before the move to the measurer thread).
    const core::MeasurementSystem& measurement_system() const { return system_; }

    // Safe from any thread, and meant to be called directly: a queued request would wait
    // behind a step blocked in a readiness poll. The step ends at its next poll without
    // delivering, and no further step runs.
    void request_stop() { stop_requested_.store(true); }

  Q_SIGNALS:
    void curves_ready(const tarvel::app::ChannelCurve& reference,
                      const tarvel::app::ChannelCurve& test, tarvel::appcore::Frequency frequency,
                      tarvel::appcore::Voltage voltage, tarvel::appcore::Current current);
    // All correct is (false, "", "", "", {}); always followed by devices_ready.
    void devices_not_correct(bool not_correct, const QString& name, const QString& library_version,
                             const QString& firmware_version,
                             const QStringList& compatible_firmwares);
    void devices_ready(bool ready);
    // An error that is not a lost device ended a slot's work; sent at every failure, with the
    // device that was being measured (empty when none was), so that the error window can
    // count repeats. The error keeps the raw frames of where it was raised: resolving them
    // into a trace costs tens of megabytes per thread that does it, so only the GUI thread
    // does, and only when the operator asks for the details.
    void unexpected_error(const QString& message, const QString& source,
                          const std::exception_ptr& error);

  public Q_SLOTS:
    void start();
    void stop();
    void async_measure();
    void calibrate_oscilloscopes();
    void force_start_ravo();
    void set_frequency(tarvel::appcore::Frequency frequency);
    void set_voltage(tarvel::appcore::Voltage voltage);
    void set_current(tarvel::appcore::Current current);
    void set_freeze_reference_curve(bool frozen);
    void set_freeze_test_curve(bool frozen);

  private:
    using Modes = std::tuple<appcore::Frequency, appcore::Voltage, appcore::Current>;

    core::MeasurementSystem init_measurement_system(bool force_open);
    void apply_settings_if_changed();
    // Sleeps what is left of the step interval since the previous step began.
    void keep_step_interval();
    void measure_step();
    // The channel's curve; absent when a stop ended the wait.
    std::optional<ChannelCurve> measure_channel(core::IVMeasurerBase& measurer);
    void reconnect_periodic_task();
    void send_status(bool ready);
    // Runs the action; an error that escapes it is logged and reported. False after an error.
    bool reporting_errors(const std::function<void()>& action);
    // Sends every failure; logs the first of a run of them, then once a minute.
    void report_error(const QString& message, const std::exception_ptr& error);
    // The system built again from the paths, its retries logged as a repeated failure.
    void rebuild_measurement_system();

    QString channel_a_path_;
    QString channel_b_path_;
    appcore::Frequency frequency_;
    appcore::Voltage voltage_;
    appcore::Current current_;
    // Recorded only once every measurer took them, so that a failed application is repeated.
    std::optional<Modes> last_applied_;
    std::optional<core::MeasurementSettings> settings_;
    bool reference_frozen_ = false;
    bool test_frozen_ = false;
    ChannelCurve reference_curve_;
    ChannelCurve test_curve_;
    MeasuringEnvironment environment_;
    core::MeasurementSystem system_;
    DeviceErrorsHandler guard_;
    // The device being measured, named in the reports of unexpected errors.
    QString measured_device_;
    // Retried every 10 ms or every second for as long as a device fails: each is logged as
    // one failure, not as thousands.
    core::RepeatedFailure rebuild_failures_;
    core::RepeatedFailure reconnect_failures_;
    core::RepeatedFailure step_failures_;
    core::RepeatedFailure device_losses_;
    bool step_heard_ = true;
    bool loss_heard_ = true;
    std::atomic<bool> stop_requested_{false};
    std::optional<double> last_step_start_;  // on the environment's clock
};

}  // namespace tarvel::app
