#include "core/ivmeasurer/iv_measurer_ravo02.h"

#include "core/ivmeasurer/open_device_safe.h"

namespace tarvel::core {

using ravo02::MeasureSettingsRequest;
using ravo02::MeasureSettingsResponse;

MeasurementSettings IVMeasurerRAVO02::default_settings() {
    return MeasurementSettings(10000, 475, 5, 100, 0.0);
}

IVMeasurerRAVO02::IVMeasurerRAVO02(std::string url, std::string name, std::string config,
                                   bool defer_open, bool force_open)
    : IVMeasurerBase(url, std::move(name)),
      config_(std::move(config)),
      handle_(url, true),
      default_settings_(default_settings()) {
    // The check works on a handle of its own, closed as soon as it returns.
    open_device_safe<ravo02::RavoDeviceHandle>(url, config_, ravo02::logging_callback, force_open);
    if (!defer_open) {
        open_device();
    }
}

MeasureSettingsRequest IVMeasurerRAVO02::device_record(const MeasurementSettings& settings,
                                                       const MeasureSettingsResponse& current) {
    const ravo::DeviceSettingsValues values = ravo::device_settings_values(settings);
    MeasureSettingsRequest record = current;
    record.desc_frequency = values.sampling_rate;
    record.max_voltage = values.max_voltage;
    record.probe_signal_frequency = values.probe_signal_frequency;
    record.measure_flags =
        values.internal_resistance == 475    ? MeasureSettingsRequest::CURRENT_SENSE_MODE_25MA
        : values.internal_resistance == 4750 ? MeasureSettingsRequest::CURRENT_SENSE_MODE_2M5A
                                             : MeasureSettingsRequest::CURRENT_SENSE_MODE_250UA;
    record.number_points = values.number_points;
    record.number_charge_points = values.number_charge_points;
    return record;
}

MeasurementSettings IVMeasurerRAVO02::settings_of(const MeasureSettingsResponse& record) {
    double resistance = 0.0;
    switch (record.measure_flags) {
        case MeasureSettingsRequest::CURRENT_SENSE_MODE_25MA:
            resistance = 475.0;
            break;
        case MeasureSettingsRequest::CURRENT_SENSE_MODE_2M5A:
            resistance = 4750.0;
            break;
        case MeasureSettingsRequest::CURRENT_SENSE_MODE_250UA:
            resistance = 47500.0;
            break;
        default:
            throw ValueError("Got unexpected measure_flags from RAVO device: " +
                             std::to_string(record.measure_flags) + ".");
    }
    return ravo::settings_from_device(record.desc_frequency, record.probe_signal_frequency,
                                      record.number_charge_points, record.max_voltage, resistance);
}

std::optional<int> IVMeasurerRAVO02::calibrate() {
    return close_on_error([&] { return static_cast<int>(handle_.calibrate()); });
}

IVMeasurerIdentityInformation IVMeasurerRAVO02::get_identity_information() {
    return close_on_error([&] {
        const auto identity = handle_.get_identity_information();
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
        info.rank = 0;  // the RAVO02 has no rank command
        return info;
    });
}

MeasurementSettings IVMeasurerRAVO02::get_settings() {
    return close_on_error([&] { return settings_of(handle_.get_measure_settings()); });
}

bool IVMeasurerRAVO02::measurement_is_ready() {
    if (is_freezed()) {
        return false;
    }
    return close_on_error([&] { return handle_.measurement_ready().ready_status != 0; });
}

void IVMeasurerRAVO02::open_device() {
    close_on_error([&] {
        handle_.open_device();
        set_settings(default_settings_);
    });
}

bool IVMeasurerRAVO02::reconnect() {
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

void IVMeasurerRAVO02::set_settings(const MeasurementSettings& settings) {
    close_on_error([&] {
        const MeasureSettingsResponse current = handle_.get_measure_settings();
        handle_.set_measure_settings(device_record(settings, current));
    });
}

void IVMeasurerRAVO02::trigger_measurement() {
    if (is_freezed()) {
        return;
    }
    close_on_error([&] { handle_.start_measurement(); });
}

void IVMeasurerRAVO02::close_device() noexcept {
    try {
        handle_.close_device();
    } catch (const Error&) {
        // A device that fails to close is closed all the same; the next use reopens it.
    }
}

void IVMeasurerRAVO02::control_main_light(bool enable) {
    close_on_error([&] { handle_.main_light(enable ? 1 : 0); });
}

void IVMeasurerRAVO02::control_head_light(bool enable) {
    close_on_error([&] { handle_.head_light(enable ? 1 : 0); });
}

IVCurve IVMeasurerRAVO02::get_last_iv_curve(bool raw) {
    raw_ = raw;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{raw_};
    return IVMeasurerBase::get_last_iv_curve();
}

IVCurve IVMeasurerRAVO02::read_last_iv_curve() {
    return close_on_error([&] {
        const MeasureSettingsResponse record = handle_.get_measure_settings();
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
