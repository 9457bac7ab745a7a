/*
 * Puts a random failure in front of the simulated device calls: apart from reconnect, each
 * overridden call runs the failure step before passing on to IVMeasurerVirtual. A failure is
 * remembered, so later calls throw too until reconnect clears it. The shared blocking measurement
 * uses these overrides and so meets the same failures.
 */
#include "core/ivmeasurer/iv_measurer_virtual_bad.h"

#include "core/random_source.h"

namespace tarvel::core {

IVMeasurerVirtualBad::IVMeasurerVirtualBad(std::string url, std::string name, bool defer_open,
                                           double fail_chance, std::shared_ptr<MeasurerClock> clock)
    : IVMeasurerVirtual(ConstructClosed{}, std::move(url), std::move(name), std::move(clock)),
      fail_chance_(fail_chance) {
    // The explicit this-> is needed because the constructor's parameter fail_chance hides the
    // method of that name.
    register_parameter("fail_chance", {[this] { return ParameterValue(this->fail_chance()); },
                                       [this](const ParameterValue& value) {
                                           set_fail_chance(parameter_number(value, "fail_chance"));
                                       }});
    // Opened here, not by the base constructor, so that opening goes through this class's
    // set_settings and its failure step.
    if (!defer_open) {
        open_device();
    }
}

void IVMeasurerVirtualBad::random_failure_step() {
    // Each call draws anew, so the risk adds up: a blocking measurement with ten polls makes 13
    // draws, which at 0.01 fails about 12 % of the time.
    if (random_uniform(0, 1) < fail_chance_) {
        failed_ = true;
    }
    if (failed_) {
        throw RuntimeError("");
    }
}

std::optional<int> IVMeasurerVirtualBad::calibrate() {
    random_failure_step();
    // Called for its check that the device is open; its result code is dropped.
    IVMeasurerVirtual::calibrate();
    return std::nullopt;
}

IVMeasurerIdentityInformation IVMeasurerVirtualBad::get_identity_information() {
    random_failure_step();
    return IVMeasurerVirtual::get_identity_information();
}

MeasurementSettings IVMeasurerVirtualBad::get_settings() {
    random_failure_step();
    return IVMeasurerVirtual::get_settings();
}

bool IVMeasurerVirtualBad::measurement_is_ready() {
    random_failure_step();
    return IVMeasurerVirtual::measurement_is_ready();
}

void IVMeasurerVirtualBad::set_settings(const MeasurementSettings& settings) {
    random_failure_step();
    IVMeasurerVirtual::set_settings(settings);
}

void IVMeasurerVirtualBad::trigger_measurement() {
    random_failure_step();
    IVMeasurerVirtual::trigger_measurement();
}

IVCurve IVMeasurerVirtualBad::read_last_iv_curve() {
    random_failure_step();
    return IVMeasurerVirtual::read_last_iv_curve();
}

bool IVMeasurerVirtualBad::reconnect() {
    // Cleared first, because reopening runs the failure step through set_settings and would
    // otherwise throw at once.
    failed_ = false;
    try {
        failed_ = !IVMeasurerVirtual::reconnect();
    } catch (const RuntimeError&) {
        failed_ = true;
    }
    return !failed_;
}

}  // namespace tarvel::core
