/*
 * Translates between the general measurement settings and the RAVO10 device record, and runs the
 * device operations on the handle. Both directions of the translation share one sense mode table,
 * so resistance and current sensor mode stay matched. Calls on the handle run inside
 * close_on_error(). Nothing about the record is remembered here: writing settings and reading a
 * curve both begin by asking the device for its record.
 */
#include "core/ivmeasurer/iv_measurer_ravo10.h"

#include "core/xcall/xcall_records.h"

namespace tarvel::core {

using ravo10::CheckMeasurementStatusResponse;
using ravo10::MeasurementSettingsRequest;
using ravo10::MeasurementSettingsResponse;

namespace {

const ravo::SenseModes SENSE_MODES{MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_HIGH,
                                   MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_MID,
                                   MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_LOW,
                                   "current_sensor_mode"};

}  // namespace

MeasurementSettings IVMeasurerRAVO10::default_settings() {
    return MeasurementSettings(10000, 4750, 5, 100, 0.0);
}

IVMeasurerRAVO10::IVMeasurerRAVO10(std::string url, std::string name, std::string config,
                                   bool defer_open, bool force_open)
    : RavoMeasurer(std::move(url), std::move(name), std::move(config), default_settings(),
                   ravo10::logging_callback, force_open) {
    // Opening from the constructor body reaches this class's overrides, but not those of a class
    // derived from it.
    if (!defer_open) {
        open_device();
    }
}

MeasurementSettingsRequest IVMeasurerRAVO10::device_record(
    const MeasurementSettings& settings, const MeasurementSettingsResponse& current) {
    const ravo::DeviceSettingsValues values = ravo::device_settings_values(settings);
    // Fields not assigned below go back to the device with the values it reported, so a newly
    // supported field needs its own assignment here.
    MeasurementSettingsRequest record = current;
    record.sampling_rate = values.sampling_rate;
    record.max_voltage = values.max_voltage;
    record.probe_signal_frequency = values.probe_signal_frequency;
    record.current_sensor_mode = SENSE_MODES.mode_of(values.internal_resistance);
    record.number_points = values.number_points;
    record.number_charge_points = values.number_charge_points;
    // The output mode is forced on each write, whatever the device reported.
    record.output_mode = MeasurementSettingsRequest::OUT_MODE_PROBE_SIGNAL_CONTINUOUS;
    return record;
}

MeasurementSettings IVMeasurerRAVO10::settings_of(const MeasurementSettingsResponse& record) {
    return ravo::settings_from_device(record.sampling_rate, record.probe_signal_frequency,
                                      record.number_charge_points, record.max_voltage,
                                      SENSE_MODES.resistance_of(record.current_sensor_mode));
}

std::optional<int> IVMeasurerRAVO10::calibrate() {
    return close_on_error([&] { return static_cast<int>(handle_.start_autocalibration()); });
}

IVMeasurerIdentityInformation IVMeasurerRAVO10::get_identity_information() {
    return close_on_error([&] {
        const auto identity = handle_.get_identity_information();
        const auto rank = handle_.get_device_rank();
        return ravo::identity_of(identity, static_cast<int>(rank.rank));
    });
}

MeasurementSettings IVMeasurerRAVO10::get_settings() {
    return close_on_error([&] { return settings_of(handle_.get_measurement_settings()); });
}

bool IVMeasurerRAVO10::measurement_is_ready() {
    // A frozen measurer answers before the handle is touched, so polling it causes no device call.
    if (is_freezed()) {
        return false;
    }
    return close_on_error([&] {
        return flag_set(handle_.check_measurement_status().ready_status,
                        CheckMeasurementStatusResponse::MEASUREMENT_COMPLETE);
    });
}

void IVMeasurerRAVO10::set_settings(const MeasurementSettings& settings) {
    close_on_error([&] {
        const MeasurementSettingsResponse current = handle_.get_measurement_settings();
        // A settings error is thrown here, before the write, and leaves the device's settings as
        // they were.
        const MeasurementSettingsRequest record = device_record(settings, current);
        handle_.set_measurement_settings(record);
        // Noted only after the write has returned; if the write throws, the noted values do not
        // run ahead of the device.
        note_settings_written(record.sampling_rate, record.probe_signal_frequency,
                              record.number_charge_points);
    });
}

IVCurve IVMeasurerRAVO10::read_last_iv_curve() {
    return close_on_error([&] {
        // The point count and frequency come from the device's own record, so the curve is read
        // with the values in force there.
        const auto record = handle_.get_measurement_settings();
        return read_device_curve(record.number_points, record.probe_signal_frequency);
    });
}

}  // namespace tarvel::core
