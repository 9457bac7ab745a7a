#include "core/ivmeasurer/ravo02/ravo02_device_handle.h"

namespace tarvel::core::ravo02 {

Q_LOGGING_CATEGORY(ravo02_log, "ravo02")

Library::Library()
    : xcall(QStringLiteral("core/ivmeasurer/ravo02"), "ravo", "ravo_", logging_callback) {
    xcall.resolve("get_identity_information", api.get_identity_information);
    xcall.resolve("get_status", api.get_status);
    xcall.resolve("start_measurement", api.start_measurement);
    xcall.resolve("get_measurement", api.get_measurement);
    xcall.resolve("calibrate", api.calibrate);
    xcall.resolve("measurement_ready", api.measurement_ready);
    xcall.resolve("save_robust_settings", api.save_robust_settings);
    xcall.resolve("read_robust_settings", api.read_robust_settings);
    xcall.resolve("analog_data", api.analog_data);
    xcall.resolve("main_light", api.main_light);
    xcall.resolve("head_light", api.head_light);
    xcall.resolve("get_measure_settings", api.get_measure_settings);
    xcall.resolve("set_measure_settings", api.set_measure_settings);
}

const Library& library() {
    static const Library loaded;
    return loaded;
}

void logging_callback(int level, const wchar_t* message, void* /*user_data*/) {
    write_library_log(ravo02_log(), level, message);
}

RavoDeviceHandle::RavoDeviceHandle(std::string uri, bool defer_open)
    : XcallDeviceHandle(library().xcall, std::move(uri), defer_open) {}

const Api& RavoDeviceHandle::api() const {
    return library().api;
}

GetIdentityInformationResponse RavoDeviceHandle::get_identity_information() {
    return call("get_identity_information", api().get_identity_information);
}

GetIdentityInformationResponse& RavoDeviceHandle::get_identity_information(
    GetIdentityInformationResponse& destination) {
    return call("get_identity_information", api().get_identity_information, destination);
}

GetStatusResponse RavoDeviceHandle::get_status() {
    return call("get_status", api().get_status);
}

GetStatusResponse& RavoDeviceHandle::get_status(GetStatusResponse& destination) {
    return call("get_status", api().get_status, destination);
}

void RavoDeviceHandle::start_measurement() {
    send("start_measurement", api().start_measurement);
}

GetMeasurementResponse RavoDeviceHandle::get_measurement(std::uint16_t frame) {
    return get_measurement(GetMeasurementRequest{frame});
}

GetMeasurementResponse RavoDeviceHandle::get_measurement(const GetMeasurementRequest& request) {
    return call("get_measurement", api().get_measurement, request);
}

GetMeasurementResponse& RavoDeviceHandle::get_measurement(const GetMeasurementRequest& request,
                                                          GetMeasurementResponse& destination) {
    return call("get_measurement", api().get_measurement, request, destination);
}

std::uint8_t RavoDeviceHandle::calibrate() {
    return call("calibrate", api().calibrate).result;
}

MeasurementReadyResponse RavoDeviceHandle::measurement_ready() {
    return call("measurement_ready", api().measurement_ready);
}

MeasurementReadyResponse& RavoDeviceHandle::measurement_ready(
    MeasurementReadyResponse& destination) {
    return call("measurement_ready", api().measurement_ready, destination);
}

void RavoDeviceHandle::save_robust_settings() {
    send("save_robust_settings", api().save_robust_settings);
}

void RavoDeviceHandle::read_robust_settings() {
    send("read_robust_settings", api().read_robust_settings);
}

AnalogDataResponse RavoDeviceHandle::analog_data(std::uint16_t frame) {
    return analog_data(AnalogDataRequest{frame});
}

AnalogDataResponse RavoDeviceHandle::analog_data(const AnalogDataRequest& request) {
    return call("analog_data", api().analog_data, request);
}

AnalogDataResponse& RavoDeviceHandle::analog_data(const AnalogDataRequest& request,
                                                  AnalogDataResponse& destination) {
    return call("analog_data", api().analog_data, request, destination);
}

void RavoDeviceHandle::main_light(std::uint8_t state) {
    main_light(MainLightRequest{state});
}

void RavoDeviceHandle::main_light(const MainLightRequest& request) {
    send("main_light", api().main_light, request);
}

void RavoDeviceHandle::head_light(std::uint8_t state) {
    head_light(HeadLightRequest{state});
}

void RavoDeviceHandle::head_light(const HeadLightRequest& request) {
    send("head_light", api().head_light, request);
}

MeasureSettingsResponse RavoDeviceHandle::get_measure_settings() {
    return call("get_measure_settings", api().get_measure_settings);
}

MeasureSettingsResponse& RavoDeviceHandle::get_measure_settings(
    MeasureSettingsResponse& destination) {
    return call("get_measure_settings", api().get_measure_settings, destination);
}

void RavoDeviceHandle::set_measure_settings(const MeasureSettingsRequest& request) {
    send("set_measure_settings", api().set_measure_settings, request);
}

}  // namespace tarvel::core::ravo02
