#pragma once

// Bindings of the RAVO10 device library (libravo.so / ravo.dll in this folder's per-platform
// subfolder): the library, loaded once per process, its log callback, and RavoDeviceHandle
// with every device command. Result codes become Xcall errors (core/xcall).

#include <QLoggingCategory>
#include <cstdint>
#include <string>

#include "core/ivmeasurer/ravo10/ravo10_records.h"
#include "core/xcall/xcall_device_handle.h"
#include "core/xcall/xcall_library.h"

namespace tarvel::core::ravo10 {

Q_DECLARE_LOGGING_CATEGORY(ravo10_log)

// The library's commands beyond the common ones.
struct Api {
    int (*get_identity_information)(int, GetIdentityInformationResponse*) = nullptr;
    int (*get_device_rank)(int, GetDeviceRankResponse*) = nullptr;
    int (*get_status)(int, GetStatusResponse*) = nullptr;
    int (*start_autocalibration)(int, StartAutocalibrationResponse*) = nullptr;
    int (*get_measurement_settings)(int, MeasurementSettingsResponse*) = nullptr;
    int (*set_measurement_settings)(int, const MeasurementSettingsRequest*) = nullptr;
    int (*start_measurement)(int) = nullptr;
    int (*check_measurement_status)(int, CheckMeasurementStatusResponse*) = nullptr;
    int (*get_measurement)(int, const GetMeasurementRequest*, GetMeasurementResponse*) = nullptr;
    int (*get_measurement_raw)(int, const GetMeasurementRawRequest*,
                               GetMeasurementRawResponse*) = nullptr;
    int (*get_calibration_settings)(int, CalibrationSettingsResponse*) = nullptr;
    int (*set_calibration_settings)(int, const CalibrationSettingsRequest*) = nullptr;
};

struct Library {
    Library();
    XcallLibrary xcall;
    Api api;
};

// The loaded library; loads it at the first call (the application calls it at start-up).
const Library& library();

// The library's log callback: level 1 error, 2 warning, 3 info, 4 debug, into "ravo10".
void logging_callback(int level, const wchar_t* message, void* user_data);

class RavoDeviceHandle : public XcallDeviceHandle {
  public:
    explicit RavoDeviceHandle(std::string uri, bool defer_open = false);

    GetIdentityInformationResponse get_identity_information();
    GetIdentityInformationResponse& get_identity_information(
        GetIdentityInformationResponse& destination);
    GetDeviceRankResponse get_device_rank();
    GetDeviceRankResponse& get_device_rank(GetDeviceRankResponse& destination);
    GetStatusResponse get_status();
    GetStatusResponse& get_status(GetStatusResponse& destination);
    // The calibration result; 0 is CALIBRATION_OK.
    std::uint8_t start_autocalibration();
    MeasurementSettingsResponse get_measurement_settings();
    MeasurementSettingsResponse& get_measurement_settings(MeasurementSettingsResponse& destination);
    void set_measurement_settings(const MeasurementSettingsRequest& request);
    void start_measurement();
    CheckMeasurementStatusResponse check_measurement_status();
    CheckMeasurementStatusResponse& check_measurement_status(
        CheckMeasurementStatusResponse& destination);
    GetMeasurementResponse get_measurement(std::uint16_t frame_number);
    GetMeasurementResponse get_measurement(const GetMeasurementRequest& request);
    GetMeasurementResponse& get_measurement(const GetMeasurementRequest& request,
                                            GetMeasurementResponse& destination);
    GetMeasurementRawResponse get_measurement_raw(std::uint16_t frame);
    GetMeasurementRawResponse get_measurement_raw(const GetMeasurementRawRequest& request);
    GetMeasurementRawResponse& get_measurement_raw(const GetMeasurementRawRequest& request,
                                                   GetMeasurementRawResponse& destination);
    CalibrationSettingsResponse get_calibration_settings();
    CalibrationSettingsResponse& get_calibration_settings(CalibrationSettingsResponse& destination);
    void set_calibration_settings(const CalibrationSettingsRequest& request);

  private:
    const Api& api() const;
};

}  // namespace tarvel::core::ravo10
