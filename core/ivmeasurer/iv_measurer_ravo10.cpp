#include "core/ivmeasurer/iv_measurer_ravo10.h"

#include "core/ivmeasurer/open_device_safe.h"
#include "core/xcall/xcall_records.h"

namespace tarvel::core {

using ravo10::CheckMeasurementStatusResponse;
using ravo10::MeasurementSettingsRequest;
using ravo10::MeasurementSettingsResponse;

MeasurementSettings IVMeasurerRAVO10::default_settings() {
    return MeasurementSettings(10000, 4750, 5, 100, 0.0);
}

IVMeasurerRAVO10::IVMeasurerRAVO10(std::string url, std::string name, std::string config,
                                   bool defer_open, bool force_open)
    : IVMeasurerBase(url, std::move(name)),
      config_(std::move(config)),
      handle_(url, true),
      default_settings_(default_settings()) {
    // The check works on a handle of its own, closed as soon as it returns.
    open_device_safe<ravo10::RavoDeviceHandle>(url, config_, ravo10::logging_callback, force_open);
    if (!defer_open) {
        open_device();
    }
}

MeasurementSettingsRequest IVMeasurerRAVO10::device_record(
    const MeasurementSettings& settings, const MeasurementSettingsResponse& current) {
    const ravo::DeviceSettingsValues values = ravo::device_settings_values(settings);
    MeasurementSettingsRequest record = current;
    record.sampling_rate = values.sampling_rate;
    record.max_voltage = values.max_voltage;
    record.probe_signal_frequency = values.probe_signal_frequency;
    record.current_sensor_mode =
        values.internal_resistance == 475    ? MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_HIGH
        : values.internal_resistance == 4750 ? MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_MID
                                             : MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_LOW;
    record.number_points = values.number_points;
    record.number_charge_points = values.number_charge_points;
    record.output_mode = MeasurementSettingsRequest::OUT_MODE_PROBE_SIGNAL_CONTINUOUS;
    return record;
}

MeasurementSettings IVMeasurerRAVO10::settings_of(const MeasurementSettingsResponse& record) {
    double resistance = 0.0;
    switch (record.current_sensor_mode) {
        case MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_HIGH:
            resistance = 475.0;
            break;
        case MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_MID:
            resistance = 4750.0;
            break;
        case MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_LOW:
            resistance = 47500.0;
            break;
        default:
            throw ValueError("Got unexpected current_sensor_mode from RAVO device: " +
                             std::to_string(record.current_sensor_mode) + ".");
    }
    return ravo::settings_from_device(record.sampling_rate, record.probe_signal_frequency,
                                      record.number_charge_points, record.max_voltage, resistance);
}

std::optional<int> IVMeasurerRAVO10::calibrate() {
    return close_on_error([&] { return static_cast<int>(handle_.start_autocalibration()); });
}

IVMeasurerIdentityInformation IVMeasurerRAVO10::get_identity_information() {
    return close_on_error([&] {
        const auto identity = handle_.get_identity_information();
        const auto rank = handle_.get_device_rank();
        IVMeasurerIdentityInformation info;
        info.manufacturer =
            ravo::identity_text(identity.manufacturer, sizeof identity.manufacturer);
        info.device_name =
            ravo::identity_text(identity.controller_name, sizeof identity.controller_name);
        info.device_class =
            ravo::identity_text(identity.product_name, sizeof identity.product_name);
        info.hardware_version = {identity.hardware_major, identity.hardware_minor,
                                 identity.hardware_bugfix};
        info.firmware_version = {identity.firmware_major, identity.firmware_minor,
                                 identity.firmware_bugfix};
        info.name = info.device_name;
        info.rank = static_cast<int>(rank.rank);
        return info;
    });
}

MeasurementSettings IVMeasurerRAVO10::get_settings() {
    return close_on_error([&] { return settings_of(handle_.get_measurement_settings()); });
}

bool IVMeasurerRAVO10::measurement_is_ready() {
    if (is_freezed()) {
        return false;
    }
    return close_on_error([&] {
        return flag_set(handle_.check_measurement_status().ready_status,
                        CheckMeasurementStatusResponse::MEASUREMENT_COMPLETE);
    });
}

void IVMeasurerRAVO10::open_device() {
    close_on_error([&] {
        handle_.open_device();
        set_settings(default_settings_);
    });
}

bool IVMeasurerRAVO10::reconnect() {
    close_device();
    try {
        open_device();
        return true;
    } catch (const RuntimeError&) {
        return false;
    } catch (const OSError&) {
        return false;
    }
}

void IVMeasurerRAVO10::set_settings(const MeasurementSettings& settings) {
    close_on_error([&] {
        const MeasurementSettingsResponse current = handle_.get_measurement_settings();
        handle_.set_measurement_settings(device_record(settings, current));
    });
}

void IVMeasurerRAVO10::trigger_measurement() {
    if (is_freezed()) {
        return;
    }
    close_on_error([&] { handle_.start_measurement(); });
}

void IVMeasurerRAVO10::close_device() noexcept {
    try {
        handle_.close_device();
    } catch (const Error&) {
        // A device that fails to close is closed all the same; the next use reopens it.
    }
}

IVCurve IVMeasurerRAVO10::get_last_iv_curve(bool raw) {
    raw_ = raw;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{raw_};
    return IVMeasurerBase::get_last_iv_curve();
}

IVCurve IVMeasurerRAVO10::read_last_iv_curve() {
    return close_on_error([&] {
        const MeasurementSettingsResponse record = handle_.get_measurement_settings();
        return ravo::read_curve(
            record.number_points, record.probe_signal_frequency, raw_,
            [&](std::uint16_t frame, std::vector<double>& voltages, std::vector<double>& currents) {
                const auto response = handle_.get_measurement(frame);
                voltages.insert(voltages.end(), std::begin(response.voltage),
                                std::end(response.voltage));
                currents.insert(currents.end(), std::begin(response.current),
                                std::end(response.current));
            });
    });
}

}  // namespace tarvel::core
