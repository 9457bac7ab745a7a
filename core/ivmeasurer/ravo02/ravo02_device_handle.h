#pragma once

// Bindings of the RAVO02 device library (its own libravo.so / ravo.dll in this folder's
// per-platform subfolder, with the same function names as the RAVO10 one): the library, loaded
// once per process, its log callback, and RavoDeviceHandle with every device command.

#include <QLoggingCategory>
#include <cstdint>
#include <string>

#include "core/ivmeasurer/ravo02/ravo02_records.h"
#include "core/xcall/xcall_device_handle.h"
#include "core/xcall/xcall_library.h"

namespace tarvel::core::ravo02 {

Q_DECLARE_LOGGING_CATEGORY(ravo02_log)

// The library's commands beyond the common ones.
struct Api {
    int (*get_identity_information)(int, GetIdentityInformationResponse*) = nullptr;
    int (*get_status)(int, GetStatusResponse*) = nullptr;
    int (*start_measurement)(int) = nullptr;
    int (*get_measurement)(int, const GetMeasurementRequest*, GetMeasurementResponse*) = nullptr;
    int (*calibrate)(int, CalibrateResponse*) = nullptr;
    int (*measurement_ready)(int, MeasurementReadyResponse*) = nullptr;
    int (*save_robust_settings)(int) = nullptr;
    int (*read_robust_settings)(int) = nullptr;
    int (*analog_data)(int, const AnalogDataRequest*, AnalogDataResponse*) = nullptr;
    int (*main_light)(int, const MainLightRequest*) = nullptr;
    int (*head_light)(int, const HeadLightRequest*) = nullptr;
    int (*get_measure_settings)(int, MeasureSettingsResponse*) = nullptr;
    int (*set_measure_settings)(int, const MeasureSettingsRequest*) = nullptr;
};

struct Library {
    Library();
    XcallLibrary xcall;
    Api api;
};

// The loaded library; loads it at the first call (the application calls it at start-up).
const Library& library();

// The library's log callback: level 1 error, 2 warning, 3 info, 4 debug, into "ravo02".
void logging_callback(int level, const wchar_t* message, void* user_data);

class RavoDeviceHandle : public XcallDeviceHandle {
  public:
    explicit RavoDeviceHandle(std::string uri, bool defer_open = false);

    GetIdentityInformationResponse get_identity_information();
    GetIdentityInformationResponse& get_identity_information(
        GetIdentityInformationResponse& destination);
    GetStatusResponse get_status();
    GetStatusResponse& get_status(GetStatusResponse& destination);
    void start_measurement();
    GetMeasurementResponse get_measurement(std::uint16_t frame);
    GetMeasurementResponse get_measurement(const GetMeasurementRequest& request);
    GetMeasurementResponse& get_measurement(const GetMeasurementRequest& request,
                                            GetMeasurementResponse& destination);
    // The calibration result byte.
    std::uint8_t calibrate();
    MeasurementReadyResponse measurement_ready();
    MeasurementReadyResponse& measurement_ready(MeasurementReadyResponse& destination);
    void save_robust_settings();
    void read_robust_settings();
    AnalogDataResponse analog_data(std::uint16_t frame);
    AnalogDataResponse analog_data(const AnalogDataRequest& request);
    AnalogDataResponse& analog_data(const AnalogDataRequest& request,
                                    AnalogDataResponse& destination);
    void main_light(std::uint8_t state);
    void main_light(const MainLightRequest& request);
    void head_light(std::uint8_t state);
    void head_light(const HeadLightRequest& request);
    MeasureSettingsResponse get_measure_settings();
    MeasureSettingsResponse& get_measure_settings(MeasureSettingsResponse& destination);
    void set_measure_settings(const MeasureSettingsRequest& request);

  private:
    const Api& api() const;
};

}  // namespace tarvel::core::ravo02
