// Stand-in for the maker's RAVO02 device library: the same C functions, records and result
// codes, answering for the simulated devices of a device table (platform/devicesim).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ivmeasurer/ravo02/ravo02_records.h"
#include "platform/devicesim/curve_model.h"
#include "platform/devicesim/device_sessions.h"

#define RAVO_API extern "C" __attribute__((visibility("default")))

using namespace tarvel::core::ravo02;
using namespace tarvel::platform::devicesim;

namespace {

constexpr const char* LIBRARY_VERSION = "00.02.02";
constexpr std::size_t FRAME = 25;
// The status word shows the lamps.
constexpr std::uint32_t STATUS_MAIN_LIGHT = 1;
constexpr std::uint32_t STATUS_HEAD_LIGHT = 2;

struct DeviceState {
    MeasureSettingsRequest settings{};
    MeasureSettingsRequest saved_settings{};
    MeasurementRun run;
    std::string profile;
    bool main_light = false;
    bool head_light = false;
};

DeviceSessions<DeviceState>& devices() {
    static DeviceSessions<DeviceState> sessions("TARVEL_RAVO02_DEVICES",
                                                reinterpret_cast<const void*>(&devices));
    return sessions;
}

DeviceState initial_state(const DeviceEntry& entry) {
    DeviceState state;
    state.settings.desc_frequency = 10000.0f;
    state.settings.probe_signal_frequency = 100.0f;
    state.settings.number_points = 100;
    state.settings.max_voltage = 5.0f;
    state.settings.max_current = 25.0f;
    state.settings.measure_flags = MeasureSettingsRequest::CURRENT_SENSE_MODE_2M5A;
    state.saved_settings = state.settings;
    state.profile = entry.profile;
    return state;
}

Probe probe_of(const MeasureSettingsRequest& settings) {
    static const double resistances[] = {0.0, 47500.0, 4750.0, 475.0};
    Probe probe;
    probe.sampling_rate = settings.desc_frequency;
    probe.probe_frequency = settings.probe_signal_frequency;
    probe.number_points = settings.number_points;
    probe.number_charge_points = settings.number_charge_points;
    probe.max_voltage = settings.max_voltage;
    probe.internal_resistance =
        resistances[settings.measure_flags & MeasureSettingsRequest::CURRENT_SENSE_MODE_BITS];
    return probe;
}

const char* settings_fault(const MeasureSettingsRequest& s) {
    if (!(std::isfinite(s.desc_frequency) && s.desc_frequency > 0.0f)) {
        return "sampling rate should be positive";
    }
    if (!(std::isfinite(s.probe_signal_frequency) && s.probe_signal_frequency > 0.0f)) {
        return "probe signal frequency should be positive";
    }
    if (s.number_points < 10 || s.number_points > 1000) {
        return "number of points should be in [10, 1000]";
    }
    return nullptr;
}

std::uint16_t adc_code(double value, double full_scale) {
    const double scaled = (value / full_scale + 1.0) * 32767.5;
    return static_cast<std::uint16_t>(std::clamp(scaled, 0.0, 65535.0));
}

template <typename Command>
int call_with(int device, const char* name, const void* record, Command&& command) {
    if (record == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return devices().call(device, name, std::forward<Command>(command));
}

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

int switch_light(int device, const char* name, const std::uint8_t* state, bool DeviceState::*lamp,
                 const char* lamp_name) {
    return call_with(device, name, state, [&](DeviceState& device_state, const DeviceEntry&) {
        device_state.*lamp = *state != 0;
        devices().log().write(LOG_INFO,
                              std::string(lamp_name) + (*state != 0 ? " light on" : " light off"));
        return CODE_OK;
    });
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
    return call_with(device, "ravo_set_profile", profile,
                     [&](DeviceState& state, const DeviceEntry&) {
                         state.profile.assign(profile, size);
                         return CODE_OK;
                     });
}

RAVO_API int ravo_get_identity_information(int device, GetIdentityInformationResponse* out) {
    return call_with(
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

RAVO_API int ravo_get_status(int device, GetStatusResponse* out) {
    return call_with(device, "ravo_get_status", out, [&](DeviceState& state, const DeviceEntry&) {
        *out = GetStatusResponse{};
        out->status =
            (state.main_light ? STATUS_MAIN_LIGHT : 0) | (state.head_light ? STATUS_HEAD_LIGHT : 0);
        out->temp = 25;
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

RAVO_API int ravo_get_measurement(int device, const GetMeasurementRequest* request,
                                  GetMeasurementResponse* out) {
    if (request == nullptr || out == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return read_frame(device, "ravo_get_measurement", request->frame,
                      [&](std::size_t i, const CurvePoint& p) {
                          out->voltage[i] = p.voltage;
                          out->current[i] = p.current_ma;
                      });
}

RAVO_API int ravo_calibrate(int device, CalibrateResponse* out) {
    return call_with(device, "ravo_calibrate", out, [&](DeviceState&, const DeviceEntry&) {
        out->result = 0;
        return CODE_OK;
    });
}

RAVO_API int ravo_measurement_ready(int device, MeasurementReadyResponse* out) {
    return call_with(device, "ravo_measurement_ready", out,
                     [&](DeviceState& state, const DeviceEntry&) {
                         *out = MeasurementReadyResponse{};
                         out->ready_status = state.run.ready() ? 1 : 0;
                         return CODE_OK;
                     });
}

RAVO_API int ravo_save_robust_settings(int device) {
    return devices().call(device, "ravo_save_robust_settings",
                          [&](DeviceState& state, const DeviceEntry&) {
                              state.saved_settings = state.settings;
                              return CODE_OK;
                          });
}

RAVO_API int ravo_read_robust_settings(int device) {
    return devices().call(device, "ravo_read_robust_settings",
                          [&](DeviceState& state, const DeviceEntry&) {
                              state.settings = state.saved_settings;
                              return CODE_OK;
                          });
}

RAVO_API int ravo_analog_data(int device, const AnalogDataRequest* request,
                              AnalogDataResponse* out) {
    if (request == nullptr || out == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return read_frame(device, "ravo_analog_data", request->frame,
                      [&](std::size_t i, const CurvePoint& p) {
                          out->voltage_code[i] = adc_code(p.voltage, 12.0);
                          out->current_code[i] = adc_code(p.current_ma, 25.0);
                      });
}

RAVO_API int ravo_main_light(int device, const MainLightRequest* request) {
    return switch_light(device, "ravo_main_light", request ? &request->state : nullptr,
                        &DeviceState::main_light, "Main");
}

RAVO_API int ravo_head_light(int device, const HeadLightRequest* request) {
    return switch_light(device, "ravo_head_light", request ? &request->state : nullptr,
                        &DeviceState::head_light, "Head");
}

RAVO_API int ravo_get_measure_settings(int device, MeasureSettingsResponse* out) {
    return call_with(device, "ravo_get_measure_settings", out,
                     [&](DeviceState& state, const DeviceEntry&) {
                         *out = state.settings;
                         return CODE_OK;
                     });
}

RAVO_API int ravo_set_measure_settings(int device, const MeasureSettingsRequest* in) {
    return call_with(
        device, "ravo_set_measure_settings", in, [&](DeviceState& state, const DeviceEntry&) {
            if (const char* fault = settings_fault(*in)) {
                devices().log().write(LOG_WARNING, std::string("Settings refused: ") + fault);
                return CODE_VALUE_ERROR;
            }
            state.settings = *in;
            return CODE_OK;
        });
}
