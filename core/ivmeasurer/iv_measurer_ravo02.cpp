/*
 * Translates between the program's measurement settings and the RAVO02 settings record, and runs
 * the device commands through the handle held by the base class. Each command goes through
 * close_on_error, so a runtime or operating-system error closes the device before it reaches the
 * caller. Writing settings starts from the record the device currently holds, and reading a curve
 * takes its size and probe frequency from that record.
 */
#include "core/ivmeasurer/iv_measurer_ravo02.h"

namespace tarvel::core {

using ravo02::MeasureSettingsRequest;
using ravo02::MeasureSettingsResponse;

namespace {

// One table serves both directions: device_record looks up a mode by resistance, and settings_of a
// resistance by mode.
const ravo::SenseModes SENSE_MODES{MeasureSettingsRequest::CURRENT_SENSE_MODE_25MA,
                                   MeasureSettingsRequest::CURRENT_SENSE_MODE_2M5A,
                                   MeasureSettingsRequest::CURRENT_SENSE_MODE_250UA,
                                   "measure_flags"};

}  // namespace

MeasurementSettings IVMeasurerRAVO02::default_settings() {
    return MeasurementSettings(10000, 475, 5, 100, 0.0);
}

IVMeasurerRAVO02::IVMeasurerRAVO02(std::string url, std::string name, std::string config,
                                   bool defer_open, bool force_open)
    : RavoMeasurer(std::move(url), std::move(name), std::move(config), default_settings(),
                   ravo02::logging_callback, force_open) {
    // The base is complete by now, so opening is possible here. An error thrown while opening
    // leaves the constructor and no object results; deferring leaves the opening to the caller.
    if (!defer_open) {
        open_device();
    }
}

MeasureSettingsRequest IVMeasurerRAVO02::device_record(const MeasurementSettings& settings,
                                                       const MeasureSettingsResponse& current) {
    const ravo::DeviceSettingsValues values = ravo::device_settings_values(settings);
    // Starting from a copy of the current record keeps the fields that are not assigned below.
    MeasureSettingsRequest record = current;
    record.desc_frequency = values.sampling_rate;
    record.max_voltage = values.max_voltage;
    record.probe_signal_frequency = values.probe_signal_frequency;
    record.measure_flags = SENSE_MODES.mode_of(values.internal_resistance);
    record.number_points = values.number_points;
    record.number_charge_points = values.number_charge_points;
    return record;
}

MeasurementSettings IVMeasurerRAVO02::settings_of(const MeasureSettingsResponse& record) {
    // The argument order differs from the order of assignments in device_record: the charge points
    // come before the voltage.
    return ravo::settings_from_device(record.desc_frequency, record.probe_signal_frequency,
                                      record.number_charge_points, record.max_voltage,
                                      SENSE_MODES.resistance_of(record.measure_flags));
}

std::optional<int> IVMeasurerRAVO02::calibrate() {
    return close_on_error([&] { return static_cast<int>(handle_.calibrate()); });
}

IVMeasurerIdentityInformation IVMeasurerRAVO02::get_identity_information() {
    // The RAVO02 has no rank command.
    return close_on_error([&] { return ravo::identity_of(handle_.get_identity_information(), 0); });
}

MeasurementSettings IVMeasurerRAVO02::get_settings() {
    return close_on_error([&] { return settings_of(handle_.get_measure_settings()); });
}

bool IVMeasurerRAVO02::measurement_is_ready() {
    // Tested before the handle is used, so a frozen measurer sends no readiness command and cannot
    // be closed by a failing one.
    if (is_freezed()) {
        return false;
    }
    return close_on_error([&] { return handle_.measurement_ready().ready_status != 0; });
}

void IVMeasurerRAVO02::set_settings(const MeasurementSettings& settings) {
    close_on_error([&] {
        const MeasureSettingsResponse current = handle_.get_measure_settings();
        const MeasureSettingsRequest record = device_record(settings, current);
        handle_.set_measure_settings(record);
        // Noted only once the device has taken the record; if the write throws, the noted values
        // stay as they were.
        note_settings_written(record.desc_frequency, record.probe_signal_frequency,
                              record.number_charge_points);
    });
}

void IVMeasurerRAVO02::control_main_light(bool enable) {
    close_on_error([&] { handle_.main_light(enable ? 1 : 0); });
}

void IVMeasurerRAVO02::control_head_light(bool enable) {
    close_on_error([&] { handle_.head_light(enable ? 1 : 0); });
}

IVCurve IVMeasurerRAVO02::read_last_iv_curve() {
    return close_on_error([&] {
        // Asked from the device at each read, so the point count and frequency match the settings
        // it holds at that moment.
        const auto record = handle_.get_measure_settings();
        return read_device_curve(record.number_points, record.probe_signal_frequency);
    });
}

}  // namespace tarvel::core
