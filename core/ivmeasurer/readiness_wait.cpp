#include "core/ivmeasurer/readiness_wait.h"

#include <QString>
#include <algorithm>

#include "core/errors.h"
#include "core/log.h"

namespace tarvel::core {
namespace {

// A device takes a few probe periods per curve; ten give room for a slow bus.
constexpr double PERIODS_ALLOWED = 10.0;
// For the round trips of the polls themselves.
constexpr double MIN_TIMEOUT = 2.0;
// What subtracting the steps of a first delay may leave over by rounding alone.
constexpr double ROUNDING_SECONDS = 1e-9;

}  // namespace

double readiness_timeout(const MeasurementSettings& settings) {
    const double periods = PERIODS_ALLOWED / std::max(1, settings.probe_signal_frequency);
    const double precharge =
        std::clamp(settings.precharge_delay.value_or(0.0), 0.0, MAX_PRECHARGE_DELAY);
    return MIN_TIMEOUT + 2.0 * precharge + periods;
}

bool wait_until_ready(const std::function<bool()>& ready, const ReadinessWait& wait,
                      const std::string& device) {
    const double deadline = wait.clock.now() + wait.timeout;
    const auto stopped = [&wait] { return wait.stop != nullptr && wait.stop->load(); };
    const double interval = wait.schedule.poll_interval;
    // In steps no longer than the makers' poll interval, so that a stop is seen as soon as
    // between their polls; counted in requested sleeps rather than clock readings, so that
    // oversleeping never adds a step.
    for (double left = wait.schedule.first_poll_delay; left > ROUNDING_SECONDS && !stopped();) {
        const double step = std::min(left, READINESS_POLL_SECONDS);
        wait.clock.sleep_for(step);
        left -= step;
    }
    while (!stopped()) {
        if (ready()) {
            return true;
        }
        if (wait.clock.now() >= deadline) {
            const std::string text = device + " is not ready after " +
                                     QString::number(wait.timeout, 'g', 3).toStdString() + " s";
            TARVEL_LOG_WARNING(QString::fromStdString(text));
            throw RuntimeError(text);
        }
        wait.clock.sleep_for(interval);
    }
    return false;
}

}  // namespace tarvel::core
