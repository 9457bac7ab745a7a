// Stand-in for the maker's RAVO10 device library: the same C functions, records and result
// codes, answering for the simulated devices of a device table (platform/devicesim). The
// functions every Xcall library has are in platform/devicesim/ravo_common_functions.cpp.

#include "core/ivmeasurer/ravo10/ravo10_records.h"
#include "platform/devicesim/curve_model.h"
#include "platform/devicesim/device_sessions.h"

using namespace tarvel::core::ravo10;
using namespace tarvel::platform::devicesim;

namespace {

constexpr const char* LIBRARY_VERSION = "01.00.02";
// The measurement callbacks below index the record's arrays with the point number from read_frame,
// so the record and the simulator must agree on the frame size; a mismatch stops the build.
static_assert(GetMeasurementRequest::FRAME_SIZE == FRAME_SIZE);

// current_sensor_mode must be known (at most CURRENT_SENSE_MODE_I_HIGH).
Probe probe_of(const MeasurementSettingsRequest& settings) {
    // Indexed directly by the sensor mode with no mask, so the four entries allow modes 0 to 3.
    // Mode 2, for example, gives 4750.0. A new mode needs an entry here as well as a new limit in
    // settings_fault.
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

// State kept for one simulated device. The calibration record is separate from the settings and
// has no part in probe(), so changing it does not alter the probe.
struct DeviceState {
    MeasurementSettingsRequest settings{};
    CalibrationSettingsRequest calibration{};
    MeasurementRun run;
    std::string profile;

    // Built afresh from the current settings on each call. The mode is a valid index here because
    // settings are either the defaults or a record that settings_fault has passed.
    Probe probe() const { return probe_of(settings); }
};

// Start state of a device, given to the sessions as a callback. A rate of 10000 with a 100 Hz
// signal makes 100 samples per period, so 100 points hold one full period. Charge points and other
// fields not named here start at zero.
DeviceState initial_state(const DeviceEntry& entry) {
    DeviceState state;
    state.settings.sampling_rate = 10000.0f;
    state.settings.probe_signal_frequency = 100.0f;
    state.settings.number_points = 100;
    state.settings.max_voltage = 5.0f;
    state.settings.current_sensor_mode = MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_MID;
    // Multipliers of 1 are neutral, whereas the zeros left by the initialiser would cancel
    // whatever they multiply.
    state.calibration.adc_mult = 1.0f;
    state.calibration.current_sense1_mult = 1.0f;
    state.calibration.current_sense2_mult = 1.0f;
    state.calibration.current_sense3_mult = 1.0f;
    state.profile = entry.profile;
    return state;
}

// Built once, on first use, and then shared by all calls, so a device keeps its settings and
// calibration from one call to the next.
DeviceSessions<DeviceState>& devices() {
    static DeviceSessions<DeviceState> sessions("TARVEL_RAVO10_DEVICES", LIBRARY_VERSION,
                                                initial_state,
                                                reinterpret_cast<const void*>(&devices));
    return sessions;
}

// Why the device refuses settings, or nullptr when it takes them.
const char* settings_fault(const MeasurementSettingsRequest& s) {
    // This test has to come first: probe_of, called at the end, uses the mode as a table index,
    // and an unknown mode would read outside the table.
    if (s.current_sensor_mode > MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_HIGH) {
        return "unknown current sensor mode";
    }
    // Probe has no output mode, so probe_fault could not notice a bad one; it has to be tested
    // here.
    if (s.output_mode > MeasurementSettingsRequest::OUT_MODE_PROBE_SIGNAL_WITH_GROUNDING) {
        return "unknown output mode";
    }
    // The remaining values are judged by the curve model's own check, whose nullptr result is
    // passed on to mean accepted.
    return probe_fault(probe_of(s));
}

}  // namespace

// Lets the shared library functions reach this library's sessions, so that they and the calls
// below act on the same device state.
CommonDevices& tarvel::platform::devicesim::common_devices() {
    return devices();
}

// The rank comes from the device table entry and not from the state, so no call here can change
// it.
DEVICESIM_EXPORT int ravo_get_device_rank(int device, GetDeviceRankResponse* out) {
    return devices().call(device, "ravo_get_device_rank", out,
                          [&](DeviceState&, const DeviceEntry& entry) {
                              *out = GetDeviceRankResponse{};
                              out->rank = entry.rank;
                              return CODE_OK;
                          });
}

DEVICESIM_EXPORT int ravo_get_status(int device, GetStatusResponse* out) {
    return devices().call(device, "ravo_get_status", out, [&](DeviceState&, const DeviceEntry&) {
        *out = GetStatusResponse{};
        // The status is OK and the temperature 25 whatever the settings are; the state is not
        // consulted.
        out->status = GetStatusResponse::STATUS_OK;
        out->temp = 25;
        return CODE_OK;
    });
}

// Answers success at once and leaves state.calibration untouched, so ravo_get_calibration_settings
// returns the same multipliers before and after.
DEVICESIM_EXPORT int ravo_start_autocalibration(int device, StartAutocalibrationResponse* out) {
    return devices().call(device, "ravo_start_autocalibration", out,
                          [&](DeviceState&, const DeviceEntry&) {
                              out->result = StartAutocalibrationResponse::CALIBRATION_OK;
                              return CODE_OK;
                          });
}

DEVICESIM_EXPORT int ravo_get_measurement_settings(int device, MeasurementSettingsResponse* out) {
    return devices().call(device, "ravo_get_measurement_settings", out,
                          [&](DeviceState& state, const DeviceEntry& entry) {
                              *out = state.settings;
                              // The override changes the answer and not the stored record: with
                              // 100 points set and an entry reporting 90, the caller reads 90
                              // while probe() still uses 100. Without an override the stored count
                              // is returned.
                              out->number_points =
                                  entry.reported_points.value_or(out->number_points);
                              return CODE_OK;
                          });
}

DEVICESIM_EXPORT int ravo_set_measurement_settings(int device,
                                                   const MeasurementSettingsRequest* in) {
    return devices().call(
        device, "ravo_set_measurement_settings", in, [&](DeviceState& state, const DeviceEntry&) {
            // Checking comes before storing, so refused settings leave the earlier ones in force.
            // The caller gets just the value error; the reason goes to the log as a warning.
            if (const char* fault = settings_fault(*in)) {
                devices().log().write(LOG_WARNING, std::string("Settings refused: ") + fault);
                return CODE_VALUE_ERROR;
            }
            // The record is replaced as a whole, so a caller that wants to change one field must
            // fill in all the others too.
            state.settings = *in;
            return CODE_OK;
        });
}

DEVICESIM_EXPORT int ravo_check_measurement_status(int device,
                                                   CheckMeasurementStatusResponse* out) {
    return devices().call(device, "ravo_check_measurement_status", out,
                          [&](DeviceState& state, const DeviceEntry& entry) {
                              *out = CheckMeasurementStatusResponse{};
                              // poll() works on the run held in the state, using the readiness
                              // from the table entry, and its yes or no is translated into the two
                              // codes of this record.
                              out->ready_status =
                                  state.run.poll(entry.readiness)
                                      ? CheckMeasurementStatusResponse::MEASUREMENT_COMPLETE
                                      : CheckMeasurementStatusResponse::MEASUREMENT_NOT_COMPLETE;
                              return CODE_OK;
                          });
}

DEVICESIM_EXPORT int ravo_get_measurement(int device, const GetMeasurementRequest* request,
                                          GetMeasurementResponse* out) {
    // Both pointers are tested before the call because the frame number is read from the request
    // to form an argument, and the callback writes through out.
    if (request == nullptr || out == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return devices().read_frame(device, "ravo_get_measurement", request->frame_number,
                                [&](std::size_t i, const CurvePoint& p) {
                                    out->voltage[i] = p.voltage;
                                    out->current[i] = p.current_ma;
                                });
}

// Raw counterpart of ravo_get_measurement: the points also come from read_frame, but are stored as
// converter codes.
DEVICESIM_EXPORT int ravo_get_measurement_raw(int device, const GetMeasurementRawRequest* request,
                                              GetMeasurementRawResponse* out) {
    if (request == nullptr || out == nullptr) {
        return CODE_VALUE_ERROR;
    }
    return devices().read_frame(device, "ravo_get_measurement_raw", request->frame,
                                [&](std::size_t i, const CurvePoint& p) {
                                    // The high code carries the voltage, converted with 12.0, and
                                    // the low code the current in milliamperes, converted with
                                    // 25.0. The stored calibration multipliers are not applied
                                    // here.
                                    out->adc_high_code[i] = adc_code(p.voltage, 12.0);
                                    out->adc_low_code[i] = adc_code(p.current_ma, 25.0);
                                });
}

// Returns what was last set, or the neutral start values if nothing has been set yet.
DEVICESIM_EXPORT int ravo_get_calibration_settings(int device, CalibrationSettingsResponse* out) {
    return devices().call(device, "ravo_get_calibration_settings", out,
                          [&](DeviceState& state, const DeviceEntry&) {
                              *out = state.calibration;
                              return CODE_OK;
                          });
}

DEVICESIM_EXPORT int ravo_set_calibration_settings(int device,
                                                   const CalibrationSettingsRequest* in) {
    return devices().call(device, "ravo_set_calibration_settings", in,
                          [&](DeviceState& state, const DeviceEntry&) {
                              // Stored as given, without a range check, and read back unchanged.
                              // The whole record is replaced, so fields the caller leaves at zero
                              // become zero in the device.
                              state.calibration = *in;
                              return CODE_OK;
                          });
}
