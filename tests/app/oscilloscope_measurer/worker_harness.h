#pragma once

// Runs a measuring worker in the program's measurer thread and plays the application's part:
// one request at start, the next one as soon as a pair arrives. Records every signal in
// arrival order.

#include <QObject>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/oscilloscope/measurer_thread.h"
#include "app/oscilloscope/oscilloscope_measurer.h"
#include "tests/support/manual_clock.h"

namespace tarvel::test {

struct Delivery {
    app::ChannelCurve reference;
    app::ChannelCurve test;
    appcore::Frequency frequency;
    appcore::Voltage voltage;
    appcore::Current current;
};

struct Status {
    bool not_correct;
    QString name;
    QString library_version;
    QString firmware_version;
    QStringList compatible_firmwares;
};

class WorkerRun : public QObject {
  public:
    explicit WorkerRun(std::unique_ptr<app::OscilloscopeMeasurer> worker);
    ~WorkerRun() override;

    // Runs the action on the worker in its thread, after what is already queued.
    void call(std::function<void(app::OscilloscopeMeasurer&)> action);
    // Starts the thread (the worker's start runs first) and asks for the first pair.
    void start_and_request();
    app::MeasurerThread& thread() { return thread_; }
    // Processes events until the condition holds; false after the time-out.
    bool wait_until(const std::function<bool()>& condition, int timeout_ms = 15000);
    void stop_requesting() { keep_requesting_ = false; }

    std::vector<Delivery> deliveries;
    std::vector<Status> statuses;
    std::vector<bool> readies;
    std::vector<QString> errors;
    std::vector<QString> error_sources;      // the device each came from
    std::vector<std::exception_ptr> raised;  // the errors themselves
    // "status", "ready" and "curves", as they arrived.
    std::vector<std::string> order;

  private:
    app::OscilloscopeMeasurer* worker_;
    app::MeasurerThread thread_;
    bool keep_requesting_ = true;
};

// True when every devices_not_correct was followed by devices_ready and every devices_ready
// came right after a devices_not_correct.
bool status_signals_paired(const std::vector<std::string>& order);

// Mean absolute voltage of a slot, a measure of the simulated component's size.
double mean_abs_voltage(const app::ChannelCurve& slot);

}  // namespace tarvel::test
