// Stand-in for the maker's RAVO10 device library: the same C functions, records and result
// codes, answering for the simulated devices of a device table (platform/devicesim).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ivmeasurer/ravo10/ravo10_records.h"
#include "platform/devicesim/curve_model.h"
#include "platform/devicesim/device_sessions.h"

#define RAVO_API extern "C" __attribute__((visibility("default")))

using namespace tarvel::core::ravo10;
using namespace tarvel::platform::devicesim;

namespace {

constexpr const char* LIBRARY_VERSION = "01.00.02";
constexpr std::size_t FRAME = GetMeasurementRequest::FRAME_SIZE;

struct DeviceState {
    MeasurementSettingsRequest settings{};
    CalibrationSettingsRequest calibration{};
    MeasurementRun run;
    std::string profile;
};

DeviceSessions<DeviceState>& devices() {
    static DeviceSessions<DeviceState> sessions("TARVEL_RAVO10_DEVICES",
                                                reinterpret_cast<const void*>(&devices));
    return sessions;
}

DeviceState initial_state(const DeviceEntry& entry) {
    DeviceState state;
    state.settings.sampling_rate = 10000.0f;
    state.settings.probe_signal_frequency = 100.0f;
    state.settings.number_points = 100;
    state.settings.max_voltage = 5.0f;
    state.settings.current_sensor_mode = MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_MID;
    state.calibration.adc_mult = 1.0f;
    state.calibration.current_sense1_mult = 1.0f;
    state.calibration.current_sense2_mult = 1.0f;
    state.calibration.current_sense3_mult = 1.0f;
    state.profile = entry.profile;
    return state;
}

Probe probe_of(const MeasurementSettingsRequest& settings) {
    static const double resistances[] = {0.0, 47500.0, 4750.0, 475.0};
    Probe probe;
    probe.sampling_rate = settings.sampling_rate;
    probe.probe_frequency = settings.probe_signal_frequency;
    probe.number_points = settings.number_points;
    probe.number_charge_points = settings.number_charge_points;
    probe.max_voltage = settings.max_voltage;
    probe.internal_resistance = resistances[settings.current_sensor_mode];
    return probe;
}

// Why the device refuses settings, or nullptr when it takes them.
const char* settings_fault(const MeasurementSettingsRequest& s) {
    if (!(std::isfinite(s.sampling_rate) && s.sampling_rate > 0.0f)) {
        return "sampling rate should be positive";
    }
    if (!(std::isfinite(s.probe_signal_frequency) && s.probe_signal_frequency > 0.0f)) {
        return "probe signal frequency should be positive";
    }
    if (s.number_points < MeasurementSettingsRequest::MIN_NUMBER_POINTS ||
        s.number_points > MeasurementSettingsRequest::MAX_NUMBER_POINTS) {
        return "number of points should be in [10, 1000]";
    }
    if (s.current_sensor_mode > MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_HIGH) {
        return "unknown current sensor mode";
    }
    if (s.output_mode > MeasurementSettingsRequest::OUT_MODE_PROBE_SIGNAL_WITH_GROUNDING) {
        return "unknown output mode";
    }
    return nullptr;
}

std::uint16_t adc_code(double value, double full_scale) {
    const double scaled = (value / full_scale + 1.0) * 32767.5;
    return static_cast<std::uint16_t>(std::clamp(scaled, 0.0, 65535.0));
}

template <typename Fill>
int fill_record(int device, const char* name, void* record, Fill&& fill) {
    if (record == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return devices().call(device, name, std::forward<Fill>(fill));
}

}  // namespace

RAVO_API int ravo_set_logging_callback(LogCallback callback, void* user_data) {
    devices().log().set_callback(callback, user_data);
    return CODE_OK;
}

RAVO_API int ravo_reset_locks() {
    return CODE_OK;
}

RAVO_API int ravo_fix_usbser_sys() {
    return CODE_OK;
}

RAVO_API int ravo_open_device(const char* uri) {
    return devices().open(uri, initial_state);
}

RAVO_API int ravo_close_device(int* device) {
    return devices().close(device);
}

RAVO_API int ravo_libversion(char* buffer) {
    if (buffer == nullptr) {
        return CODE_VALUE_ERROR;
    }
    const std::string version = devices().library_version(LIBRARY_VERSION).substr(0, 8);
    std::memcpy(buffer, version.c_str(), version.size() + 1);
    return CODE_OK;
}

RAVO_API int ravo_get_profile(int device, char** profile, void* (*allocate)(std::size_t)) {
    if (profile == nullptr || allocate == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return devices().call(device, "ravo_get_profile", [&](DeviceState& state, const DeviceEntry&) {
        char* buffer = static_cast<char*>(allocate(state.profile.size()));
        if (buffer == nullptr) {
            return CODE_ERROR;
        }
        std::memcpy(buffer, state.profile.data(), state.profile.size());
        *profile = buffer;
        return CODE_OK;
    });
}

RAVO_API int ravo_set_profile(int device, const char* profile, std::size_t size) {
    if (profile == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return devices().call(device, "ravo_set_profile", [&](DeviceState& state, const DeviceEntry&) {
        state.profile.assign(profile, size);
        return CODE_OK;
    });
}

RAVO_API int ravo_get_identity_information(int device, GetIdentityInformationResponse* out) {
    return fill_record(
        device, "ravo_get_identity_information", out, [&](DeviceState&, const DeviceEntry& entry) {
            *out = GetIdentityInformationResponse{};
            copy_text(out->manufacturer, entry.manufacturer);
            copy_text(out->product_name, entry.product_name);
            copy_text(out->controller_name, entry.controller_name);
            out->hardware_major = static_cast<std::uint8_t>(entry.hardware_version[0]);
            out->hardware_minor = static_cast<std::uint8_t>(entry.hardware_version[1]);
            out->hardware_bugfix = static_cast<std::uint16_t>(entry.hardware_version[2]);
            out->bootloader_major = static_cast<std::uint8_t>(entry.bootloader_version[0]);
            out->bootloader_minor = static_cast<std::uint8_t>(entry.bootloader_version[1]);
            out->bootloader_bugfix = static_cast<std::uint16_t>(entry.bootloader_version[2]);
            out->firmware_major = static_cast<std::uint8_t>(entry.firmware_version[0]);
            out->firmware_minor = static_cast<std::uint8_t>(entry.firmware_version[1]);
            out->firmware_bugfix = static_cast<std::uint16_t>(entry.firmware_version[2]);
            out->serial_number = entry.serial_number;
            return CODE_OK;
        });
}

RAVO_API int ravo_get_device_rank(int device, GetDeviceRankResponse* out) {
    return fill_record(device, "ravo_get_device_rank", out,
                       [&](DeviceState&, const DeviceEntry& entry) {
                           *out = GetDeviceRankResponse{};
                           out->rank = entry.rank;
                           return CODE_OK;
                       });
}

RAVO_API int ravo_get_status(int device, GetStatusResponse* out) {
    return fill_record(device, "ravo_get_status", out, [&](DeviceState&, const DeviceEntry&) {
        *out = GetStatusResponse{};
        out->status = GetStatusResponse::STATUS_OK;
        out->temp = 25;
        return CODE_OK;
    });
}

RAVO_API int ravo_start_autocalibration(int device, StartAutocalibrationResponse* out) {
    return fill_record(device, "ravo_start_autocalibration", out,
                       [&](DeviceState&, const DeviceEntry&) {
                           out->result = StartAutocalibrationResponse::CALIBRATION_OK;
                           return CODE_OK;
                       });
}

RAVO_API int ravo_get_measurement_settings(int device, MeasurementSettingsResponse* out) {
    return fill_record(device, "ravo_get_measurement_settings", out,
                       [&](DeviceState& state, const DeviceEntry&) {
                           *out = state.settings;
                           return CODE_OK;
                       });
}

RAVO_API int ravo_set_measurement_settings(int device, const MeasurementSettingsRequest* in) {
    if (in == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return devices().call(
        device, "ravo_set_measurement_settings", [&](DeviceState& state, const DeviceEntry&) {
            if (const char* fault = settings_fault(*in)) {
                devices().log().write(LOG_WARNING, std::string("Settings refused: ") + fault);
                return CODE_VALUE_ERROR;
            }
            state.settings = *in;
            return CODE_OK;
        });
}

RAVO_API int ravo_start_measurement(int device) {
    return devices().call(device, "ravo_start_measurement",
                          [&](DeviceState& state, const DeviceEntry&) {
                              state.run.start(probe_of(state.settings));
                              return CODE_OK;
                          });
}

RAVO_API int ravo_check_measurement_status(int device, CheckMeasurementStatusResponse* out) {
    return fill_record(
        device, "ravo_check_measurement_status", out, [&](DeviceState& state, const DeviceEntry&) {
            *out = CheckMeasurementStatusResponse{};
            out->ready_status = state.run.ready()
                                    ? CheckMeasurementStatusResponse::MEASUREMENT_COMPLETE
                                    : CheckMeasurementStatusResponse::MEASUREMENT_NOT_COMPLETE;
            return CODE_OK;
        });
}

// Frame `frame` of the last curve through `point(index, curve point)`; -3 past the curve.
template <typename Point>
int read_frame(int device, const char* name, std::uint16_t frame, Point&& point) {
    return devices().call(device, name, [&](DeviceState& state, const DeviceEntry& entry) {
        const auto& curve =
            state.run.curve(entry.component, probe_of(state.settings), entry.serial_number);
        const std::size_t first = std::size_t{frame} * FRAME;
        if (first >= curve.size()) {
            return CODE_VALUE_ERROR;
        }
        for (std::size_t i = 0; i < FRAME; ++i) {
            point(i, first + i < curve.size() ? curve[first + i] : CurvePoint{0.0f, 0.0f});
        }
        return CODE_OK;
    });
}

RAVO_API int ravo_get_measurement(int device, const GetMeasurementRequest* request,
                                  GetMeasurementResponse* out) {
    if (request == nullptr || out == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return read_frame(device, "ravo_get_measurement", request->frame_number,
                      [&](std::size_t i, const CurvePoint& p) {
                          out->voltage[i] = p.voltage;
                          out->current[i] = p.current_ma;
                      });
}

RAVO_API int ravo_get_measurement_raw(int device, const GetMeasurementRawRequest* request,
                                      GetMeasurementRawResponse* out) {
    if (request == nullptr || out == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return read_frame(device, "ravo_get_measurement_raw", request->frame,
                      [&](std::size_t i, const CurvePoint& p) {
                          out->adc_high_code[i] = adc_code(p.voltage, 12.0);
                          out->adc_low_code[i] = adc_code(p.current_ma, 25.0);
                      });
}

RAVO_API int ravo_get_calibration_settings(int device, CalibrationSettingsResponse* out) {
    return fill_record(device, "ravo_get_calibration_settings", out,
                       [&](DeviceState& state, const DeviceEntry&) {
                           *out = state.calibration;
                           return CODE_OK;
                       });
}

RAVO_API int ravo_set_calibration_settings(int device, const CalibrationSettingsRequest* in) {
    if (in == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return devices().call(device, "ravo_set_calibration_settings",
                          [&](DeviceState& state, const DeviceEntry&) {
                              state.calibration = *in;
                              return CODE_OK;
                          });
}
