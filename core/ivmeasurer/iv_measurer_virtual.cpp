/*
 * Simulates a measurer in memory. A trigger computes the whole curve at once and stores it with
 * the time at which it counts as ready; a poll compares the clock with that time, and only a poll
 * sets the ready flag that reading requires. The order is therefore open, trigger, poll until
 * ready, read. Device operations throw while the simulated device is closed.
 */
#include "core/ivmeasurer/iv_measurer_virtual.h"

#include "core/ivmeasurer/curve_processing.h"
#include "core/ivmeasurer/readiness_pace.h"

namespace tarvel::core {

IVMeasurerVirtual::IVMeasurerVirtual(std::string url, std::string name, bool defer_open,
                                     std::shared_ptr<MeasurerClock> clock)
    : IVMeasurerVirtual(ConstructClosed{}, std::move(url), std::move(name), std::move(clock)) {
    if (!defer_open) {
        open_device();
    }
}

IVMeasurerVirtual::IVMeasurerVirtual(ConstructClosed, std::string url, std::string name,
                                     std::shared_ptr<MeasurerClock> clock)
    : IVMeasurerBase(std::move(url), std::move(name), std::move(clock)) {
    register_component_parameters();
}

void IVMeasurerVirtual::register_component_parameters() {
    // The accessors capture this, so they are valid only while this object lives at the same
    // address.
    register_parameter("model", {[this] { return ParameterValue(model()); },
                                 [this](const ParameterValue& value) {
                                     set_model(parameter_text(value, "model"));
                                 }});
    register_parameter("nominal", {[this] { return ParameterValue(nominal()); },
                                   [this](const ParameterValue& value) {
                                       set_nominal(parameter_number(value, "nominal"));
                                   }});
    register_parameter("noise_factor",
                       {[this] { return ParameterValue(noise_factor()); },
                        [this](const ParameterValue& value) {
                            set_noise_factor(parameter_number(value, "noise_factor"));
                        }});
    register_parameter("phase", {[this] { return ParameterValue(phase()); },
                                 [this](const ParameterValue& value) {
                                     set_phase(parameter_number(value, "phase"));
                                 }});
}

MeasurementSettings IVMeasurerVirtual::default_settings() {
    return MeasurementSettings(10000, 4750, 5, 100);
}

void IVMeasurerVirtual::require_open() const {
    if (!open_) {
        throw RuntimeError("Device is not opened");
    }
}

std::optional<int> IVMeasurerVirtual::calibrate() {
    require_open();
    return 0;
}

IVMeasurerIdentityInformation IVMeasurerVirtual::get_identity_information() {
    require_open();
    return {
        "Ostrel", "Tarvel virtual device", "Virtual IV Measurer", {0, 0, 0}, {0, 0, 0}, "Virtual",
        0};
}

MeasurementSettings IVMeasurerVirtual::get_settings() {
    require_open();
    return settings_;
}

void IVMeasurerVirtual::set_settings(const MeasurementSettings& settings) {
    require_open();
    settings_ = settings;
}

void IVMeasurerVirtual::open_device() {
    // The flag has to be set first, because set_settings() throws on a closed device.
    open_ = true;
    set_settings(opening_settings());
}

void IVMeasurerVirtual::close_device() noexcept {
    // Only the flag changes: settings, curve and readiness survive closing, though the next
    // opening replaces the settings.
    open_ = false;
}

bool IVMeasurerVirtual::reconnect() {
    // Settings made since the last opening are replaced by opening_settings().
    open_device();
    return true;
}

void IVMeasurerVirtual::trigger_measurement() {
    require_open();
    // While frozen, the previous curve and its readiness are kept.
    if (is_freezed()) {
        return;
    }
    ready_ = false;
    // Computed at the trigger, so later changes to the component or the settings do not alter a
    // measurement under way.
    raw_curve_ = compute_virtual_curve(component_, settings_);
    // At 100 Hz two periods make the curve ready 0.02 s from now. An override of
    // expected_ready_seconds() has to return a value, since it is dereferenced here.
    ready_time_ = clock().now() + *expected_ready_seconds();
}

std::optional<double> IVMeasurerVirtual::expected_ready_seconds() const {
    return measurement_seconds(settings_.probe_signal_frequency, 0.0);
}

bool IVMeasurerVirtual::measurement_is_ready() {
    require_open();
    if (is_freezed()) {
        return false;
    }
    // Once set, the flag stays until the next trigger clears it.
    if (clock().now() > ready_time_) {
        ready_ = true;
    }
    return ready_;
}

IVCurve IVMeasurerVirtual::read_last_iv_curve() {
    require_open();
    if (!ready_) {
        throw RuntimeError("Measurement is not ready");
    }
    // Works on a new curve and leaves raw_curve_ as it is, so repeated reads start from the same
    // points. Interpolating first lets the smoothing kernel run over the final point count.
    IVCurve curve = interpolate_curve(raw_curve_, NORMAL_NUM_POINTS);
    smooth_curve(curve, SMOOTHING_KERNEL_SIZE);
    return curve;
}

}  // namespace tarvel::core
