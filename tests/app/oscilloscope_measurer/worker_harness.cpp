#include "tests/app/oscilloscope_measurer/worker_harness.h"

#include <QTest>
#include <cmath>

namespace tarvel::test {

WorkerRun::WorkerRun(std::unique_ptr<app::OscilloscopeMeasurer> worker)
    : worker_(worker.get()), thread_(std::move(worker)) {
    using app::OscilloscopeMeasurer;
    connect(
        worker_, &OscilloscopeMeasurer::curves_ready, this,
        [this](const app::ChannelCurve& reference, const app::ChannelCurve& test,
               appcore::Frequency frequency, appcore::Voltage voltage, appcore::Current current) {
            order.push_back("curves");
            deliveries.push_back({reference, test, frequency, voltage, current});
            if (keep_requesting_) {
                call([](OscilloscopeMeasurer& w) { w.async_measure(); });
            }
        });
    connect(worker_, &OscilloscopeMeasurer::devices_not_correct, this,
            [this](bool not_correct, const QString& name, const QString& library,
                   const QString& firmware, const QStringList& masks) {
                order.push_back("status");
                statuses.push_back({not_correct, name, library, firmware, masks});
            });
    connect(worker_, &OscilloscopeMeasurer::devices_ready, this, [this](bool ready) {
        order.push_back("ready");
        readies.push_back(ready);
    });
    connect(worker_, &OscilloscopeMeasurer::unexpected_error, this,
            [this](const QString& message, const QString& source, const std::exception_ptr& error) {
                errors.push_back(message);
                error_sources.push_back(source);
                raised.push_back(error);
            });
}

WorkerRun::~WorkerRun() {
    // Cleared first, so a pair handled during the stop queues no new request.
    keep_requesting_ = false;
    thread_.stop();
}

void WorkerRun::call(std::function<void(app::OscilloscopeMeasurer&)> action) {
    // The queued lambda holds the plain pointer, so it does not need this object when it runs.
    app::OscilloscopeMeasurer* worker = worker_;
    QMetaObject::invokeMethod(
        worker_, [worker, action] { action(*worker); }, Qt::QueuedConnection);
}

void WorkerRun::start_and_request() {
    thread_.start();
    call([](app::OscilloscopeMeasurer& w) { w.async_measure(); });
}

bool WorkerRun::wait_until(const std::function<bool()>& condition, int timeout_ms) {
    return QTest::qWaitFor(condition, timeout_ms);
}

bool status_signals_paired(const std::vector<std::string>& order) {
    for (std::size_t i = 0; i < order.size(); ++i) {
        // {"status", "ready", "status"} passes, {"status", "curves"} does not.
        if (order[i] == "status" && (i + 1 == order.size() || order[i + 1] != "ready")) {
            // The last pair may still be on its way.
            if (i + 1 != order.size()) {
                return false;
            }
        }
        if (order[i] == "ready" && (i == 0 || order[i - 1] != "status")) {
            return false;
        }
    }
    return true;
}

double mean_abs_voltage(const app::ChannelCurve& slot) {
    double sum = 0;
    for (double v : slot.voltages) {
        sum += std::abs(v);
    }
    return slot.voltages.empty() ? 0.0 : sum / static_cast<double>(slot.voltages.size());
}

}  // namespace tarvel::test
