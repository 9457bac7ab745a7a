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
    while (wait.stop == nullptr || !wait.stop->load()) {
        if (ready()) {
            return true;
        }
        if (wait.clock.now() >= deadline) {
            const std::string text = device + " is not ready after " +
                                     QString::number(wait.timeout, 'g', 3).toStdString() + " s";
            TARVEL_LOG_WARNING(QString::fromStdString(text));
            throw RuntimeError(text);
        }
        wait.clock.sleep_for(wait.poll_interval);
    }
    return false;
}

}  // namespace tarvel::core
