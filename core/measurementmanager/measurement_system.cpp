/*
 * Runs a group of measurers and multiplexers as one device, passing each call to its members in
 * list order. A measurement takes the longest time-out among the measurers, triggers them, polls
 * until those not frozen are ready and then reads the curves, so the result has the order of the
 * measurers. Settings go out to every measurer and are read back only when all of them agree.
 * Reconnection keeps going past a failure, while the other loops end at the first exception.
 */
#include "core/measurementmanager/measurement_system.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/errors.h"
#include "core/ivmeasurer/readiness_wait.h"

namespace tarvel::core {
namespace {

bool is_close(double value, double first) {
    return std::abs(value - first) <= 0.01 + 0.00001 * std::abs(first);
}

}  // namespace

MeasurementSystem::MeasurementSystem(Measurers measurers, Multiplexers multiplexers,
                                     std::shared_ptr<MeasurerClock> clock)
    : measurers_(std::move(measurers)),
      multiplexers_(std::move(multiplexers)),
      clock_(clock ? std::move(clock) : steady_measurer_clock()) {
    // Goes over the member, since the parameter has already been moved from. The map holds bare
    // pointers to objects that measurers_ owns.
    for (const auto& measurer : measurers_) {
        if (!measurer->name().empty()) {
            measurers_map_[measurer->name()] = measurer.get();
        }
    }
}

void MeasurementSystem::set_settings(const MeasurementSettings& settings) {
    // An exception part way leaves the earlier measurers with the new settings and the later ones
    // untouched.
    for (const auto& measurer : measurers_) {
        measurer->set_settings(settings);
    }
}

MeasurementSettings MeasurementSystem::get_settings() {
    std::vector<MeasurementSettings> all;
    for (const auto& measurer : measurers_) {
        all.push_back(measurer->get_settings());
    }
    if (all.empty()) {
        throw ValueError("No ivc measurers");
    }
    const MeasurementSettings& first = all.front();
    for (const MeasurementSettings& settings : all) {
        // Sampling rate and frequency must match exactly, while resistance and voltage may differ
        // by the margin of is_close().
        if (settings.sampling_rate != first.sampling_rate ||
            settings.probe_signal_frequency != first.probe_signal_frequency ||
            !is_close(settings.internal_resistance, first.internal_resistance) ||
            !is_close(settings.max_voltage, first.max_voltage)) {
            throw ValueError("Settings are different for measurers");
        }
    }
    return first;
}

void MeasurementSystem::calibrate() {
    for (const auto& measurer : measurers_) {
        measurer->calibrate();
    }
}

void MeasurementSystem::trigger_measurements() {
    for (const auto& measurer : measurers_) {
        measurer->trigger_measurement();
    }
}

bool MeasurementSystem::measurements_are_ready() {
    // Stays true when every measurer is frozen or there are none, so a frozen measurer cannot hold
    // up the wait.
    bool ready = true;
    for (const auto& measurer : measurers_) {
        if (!measurer->is_freezed() && !measurer->measurement_is_ready()) {
            ready = false;
        }
    }
    return ready;
}

std::vector<IVCurve> MeasurementSystem::measure_iv_curves() {
    double timeout = 0.0;
    for (const auto& measurer : measurers_) {
        // One deadline covers the whole group, so it has to suit the slowest: time-outs of 1 and 3
        // give 3.
        timeout = std::max(timeout, readiness_timeout(measurer->get_settings()));
    }
    trigger_measurements();
    wait_until_ready([this] { return measurements_are_ready(); },
                     ReadinessWait{*clock_, PollSchedule{}, timeout}, "The measurement system");
    std::vector<IVCurve> curves;
    for (const auto& measurer : measurers_) {
        curves.push_back(measurer->get_last_iv_curve());
    }
    return curves;
}

bool MeasurementSystem::reconnect() {
    bool all_reconnected = true;
    std::exception_ptr first_error;
    // The generic parameter lets one body serve both pointer types. A returned false and an
    // exception both clear the result, but only the first exception is kept.
    const auto reconnect_one = [&](auto& device) {
        try {
            if (!device->reconnect()) {
                all_reconnected = false;
            }
        } catch (...) {
            all_reconnected = false;
            if (!first_error) {
                first_error = std::current_exception();
            }
        }
    };
    for (const auto& measurer : measurers_) {
        reconnect_one(measurer);
    }
    for (const auto& multiplexer : multiplexers_) {
        reconnect_one(multiplexer);
    }
    // Raised only after both loops, so that a failing measurer does not keep the multiplexers from
    // being tried.
    if (first_error) {
        std::rethrow_exception(first_error);
    }
    return all_reconnected;
}

void MeasurementSystem::set_multiplexer_output(const MultiplexerOutput& output) {
    for (const auto& multiplexer : multiplexers_) {
        multiplexer->connect_channel(output);
    }
}

void MeasurementSystem::unfreeze() {
    for (const auto& measurer : measurers_) {
        measurer->unfreeze();
    }
}

}  // namespace tarvel::core
