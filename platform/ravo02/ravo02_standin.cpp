// Stand-in for the maker's RAVO02 device library: the same C functions, records and result
// codes, answering for the simulated devices of a device table (platform/devicesim). The
// functions every Xcall library has are in platform/devicesim/ravo_common_functions.cpp.

#include "core/ivmeasurer/ravo02/ravo02_records.h"
#include "platform/devicesim/curve_model.h"
#include "platform/devicesim/device_sessions.h"

using namespace tarvel::core::ravo02;
using namespace tarvel::platform::devicesim;

namespace {

constexpr const char* LIBRARY_VERSION = "00.02.02";
// The status word shows the lamps.
constexpr std::uint32_t STATUS_MAIN_LIGHT = 1;
// The lamps use separate bits, so both can be shown together: main alone gives 1, head alone 2,
// both 3.
constexpr std::uint32_t STATUS_HEAD_LIGHT = 2;

// Reduces a settings record to what the curve model needs. It serves both the stored settings,
// through DeviceState::probe(), and a candidate record that ravo_set_measure_settings has yet to
// accept. max_current is not carried over.
Probe probe_of(const MeasureSettingsRequest& settings) {
    static const double resistances[] = {0.0, 47500.0, 4750.0, 475.0};
    Probe probe;
    probe.sampling_rate = settings.desc_frequency;
    probe.probe_frequency = settings.probe_signal_frequency;
    probe.number_points = settings.number_points;
    probe.number_charge_points = settings.number_charge_points;
    probe.max_voltage = settings.max_voltage;
    // The mask drops the other measure flags, so they cannot disturb the table index. A masked
    // value of 2 picks 4750.0. The table has four entries, so widening the mask beyond 3 needs a
    // longer table.
    probe.internal_resistance =
        resistances[settings.measure_flags & MeasureSettingsRequest::CURRENT_SENSE_MODE_BITS];
    return probe;
}

// State kept for one simulated device. settings is the active record and saved_settings the copy
// that the robust-settings calls exchange with it.
struct DeviceState {
    MeasureSettingsRequest settings{};
    MeasureSettingsRequest saved_settings{};
    MeasurementRun run;
    std::string profile;
    bool main_light = false;
    bool head_light = false;

    // Derived from settings at the time of the call, so it needs no update when the settings
    // change.
    Probe probe() const { return probe_of(settings); }
};

// Start state of a device, given to the sessions as a callback. At 10000 samples per second and a
// 100 Hz probe signal one period takes 100 samples, so the 100 points cover exactly one period.
// Fields not set here stay zero.
DeviceState initial_state(const DeviceEntry& entry) {
    DeviceState state;
    state.settings.desc_frequency = 10000.0f;
    state.settings.probe_signal_frequency = 100.0f;
    state.settings.number_points = 100;
    state.settings.max_voltage = 5.0f;
    state.settings.max_current = 25.0f;
    state.settings.measure_flags = MeasureSettingsRequest::CURRENT_SENSE_MODE_2M5A;
    // Copied after the defaults are filled in, so restoring before any save brings back these
    // defaults and not a zeroed record.
    state.saved_settings = state.settings;
    state.profile = entry.profile;
    return state;
}

// The function-local static is built on the first call and shared by all functions here, so
// settings made in one call are seen by the next.
DeviceSessions<DeviceState>& devices() {
    static DeviceSessions<DeviceState> sessions("TARVEL_RAVO02_DEVICES", LIBRARY_VERSION,
                                                initial_state,
                                                reinterpret_cast<const void*>(&devices));
    return sessions;
}

// Shared body of the two lamp calls; the member pointer selects which flag of DeviceState to set.
// The lambda dereferences state without a test of its own, so it relies on call() not running it
// for a null pointer.
int switch_light(int device, const char* name, const std::uint8_t* state, bool DeviceState::*lamp,
                 const char* lamp_name) {
    return devices().call(device, name, state, [&](DeviceState& device_state, const DeviceEntry&) {
        // Any nonzero byte means on, so 2 lights the lamp just as 1 does.
        device_state.*lamp = *state != 0;
        devices().log().write(LOG_INFO,
                              std::string(lamp_name) + (*state != 0 ? " light on" : " light off"));
        return CODE_OK;
    });
}

}  // namespace

// Gives the shared library functions this library's sessions, so they work on the same devices as
// the calls below.
CommonDevices& tarvel::platform::devicesim::common_devices() {
    return devices();
}

// The response is cleared before its fields are filled, so no old caller data remains in it. The
// temperature is a constant 25.
DEVICESIM_EXPORT int ravo_get_status(int device, GetStatusResponse* out) {
    return devices().call(device, "ravo_get_status", out,
                          [&](DeviceState& state, const DeviceEntry&) {
                              *out = GetStatusResponse{};
                              out->status = (state.main_light ? STATUS_MAIN_LIGHT : 0) |
                                            (state.head_light ? STATUS_HEAD_LIGHT : 0);
                              out->temp = 25;
                              return CODE_OK;
                          });
}

DEVICESIM_EXPORT int ravo_get_measurement(int device, const GetMeasurementRequest* request,
                                          GetMeasurementResponse* out) {
    // Checked here because request->frame is read while the arguments of read_frame are evaluated,
    // before that function could test anything.
    if (request == nullptr || out == nullptr) {
        return CODE_VALUE_ERROR;
    }
    // read_frame supplies the points, and the callback stores each at its index i in both arrays,
    // which keeps voltage and current paired.
    return devices().read_frame(device, "ravo_get_measurement", request->frame,
                                [&](std::size_t i, const CurvePoint& p) {
                                    out->voltage[i] = p.voltage;
                                    out->current[i] = p.current_ma;
                                });
}

// Reports result 0 without touching the device state, so settings and lamps stay as they were.
DEVICESIM_EXPORT int ravo_calibrate(int device, CalibrateResponse* out) {
    return devices().call(device, "ravo_calibrate", out, [&](DeviceState&, const DeviceEntry&) {
        out->result = 0;
        return CODE_OK;
    });
}

DEVICESIM_EXPORT int ravo_measurement_ready(int device, MeasurementReadyResponse* out) {
    return devices().call(device, "ravo_measurement_ready", out,
                          [&](DeviceState& state, const DeviceEntry& entry) {
                              *out = MeasurementReadyResponse{};
                              // Readiness is asked of the device's run with the readiness from its
                              // table entry, and the answer is reduced to 1 or 0.
                              out->ready_status = state.run.poll(entry.readiness) ? 1 : 0;
                              return CODE_OK;
                          });
}

// Copies the whole active record. With 100 points saved and 200 set later,
// ravo_read_robust_settings returns the device to 100.
DEVICESIM_EXPORT int ravo_save_robust_settings(int device) {
    return devices().call(device, "ravo_save_robust_settings",
                          [&](DeviceState& state, const DeviceEntry&) {
                              state.saved_settings = state.settings;
                              return CODE_OK;
                          });
}

DEVICESIM_EXPORT int ravo_read_robust_settings(int device) {
    return devices().call(device, "ravo_read_robust_settings",
                          [&](DeviceState& state, const DeviceEntry&) {
                              // No check is repeated here: the saved record comes from
                              // initial_state or from settings that were already active.
                              state.settings = state.saved_settings;
                              return CODE_OK;
                          });
}

// Takes its points from read_frame as ravo_get_measurement does, but stores converter codes.
// Voltage is converted with 12.0 and current in milliamperes with 25.0, so the two codes are on
// different scales.
DEVICESIM_EXPORT int ravo_analog_data(int device, const AnalogDataRequest* request,
                                      AnalogDataResponse* out) {
    if (request == nullptr || out == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return devices().read_frame(device, "ravo_analog_data", request->frame,
                                [&](std::size_t i, const CurvePoint& p) {
                                    out->voltage_code[i] = adc_code(p.voltage, 12.0);
                                    out->current_code[i] = adc_code(p.current_ma, 25.0);
                                });
}

DEVICESIM_EXPORT int ravo_main_light(int device, const MainLightRequest* request) {
    // A null request is passed on as a null state pointer, since its member must not be addressed.
    return switch_light(device, "ravo_main_light", request ? &request->state : nullptr,
                        &DeviceState::main_light, "Main");
}

DEVICESIM_EXPORT int ravo_head_light(int device, const HeadLightRequest* request) {
    return switch_light(device, "ravo_head_light", request ? &request->state : nullptr,
                        &DeviceState::head_light, "Head");
}

DEVICESIM_EXPORT int ravo_get_measure_settings(int device, MeasureSettingsResponse* out) {
    return devices().call(device, "ravo_get_measure_settings", out,
                          [&](DeviceState& state, const DeviceEntry& entry) {
                              *out = state.settings;
                              // The table entry may replace the reported point count. If it gives
                              // 90 while 100 are set, the caller sees 90 but the stored settings,
                              // and the probe made from them, keep 100.
                              out->number_points =
                                  entry.reported_points.value_or(out->number_points);
                              return CODE_OK;
                          });
}

DEVICESIM_EXPORT int ravo_set_measure_settings(int device, const MeasureSettingsRequest* in) {
    return devices().call(
        device, "ravo_set_measure_settings", in, [&](DeviceState& state, const DeviceEntry&) {
            // The new record is checked before it is stored, so a refusal logs the reason and
            // leaves the previous settings active.
            if (const char* fault = probe_fault(probe_of(*in))) {
                devices().log().write(LOG_WARNING, std::string("Settings refused: ") + fault);
                return CODE_VALUE_ERROR;
            }
            state.settings = *in;
            return CODE_OK;
        });
}
