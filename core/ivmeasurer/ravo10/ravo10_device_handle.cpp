#include "core/ivmeasurer/ravo10/ravo10_device_handle.h"

namespace tarvel::core::ravo10 {

Q_LOGGING_CATEGORY(ravo10_log, "ravo10")

Library::Library()
    : xcall(QStringLiteral("core/ivmeasurer/ravo10"), "ravo", "ravo_", logging_callback) {
    xcall.resolve("get_identity_information", api.get_identity_information);
    xcall.resolve("get_device_rank", api.get_device_rank);
    xcall.resolve("get_status", api.get_status);
    xcall.resolve("start_autocalibration", api.start_autocalibration);
    xcall.resolve("get_measurement_settings", api.get_measurement_settings);
    xcall.resolve("set_measurement_settings", api.set_measurement_settings);
    xcall.resolve("start_measurement", api.start_measurement);
    xcall.resolve("check_measurement_status", api.check_measurement_status);
    xcall.resolve("get_measurement", api.get_measurement);
    xcall.resolve("get_measurement_raw", api.get_measurement_raw);
    xcall.resolve("get_calibration_settings", api.get_calibration_settings);
    xcall.resolve("set_calibration_settings", api.set_calibration_settings);
}

const Library& library() {
    static const Library loaded;
    return loaded;
}

void logging_callback(int level, const wchar_t* message, void* /*user_data*/) {
    write_library_log(ravo10_log(), level, message);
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

GetDeviceRankResponse RavoDeviceHandle::get_device_rank() {
    return call("get_device_rank", api().get_device_rank);
}

GetDeviceRankResponse& RavoDeviceHandle::get_device_rank(GetDeviceRankResponse& destination) {
    return call("get_device_rank", api().get_device_rank, destination);
}

GetStatusResponse RavoDeviceHandle::get_status() {
    return call("get_status", api().get_status);
}

GetStatusResponse& RavoDeviceHandle::get_status(GetStatusResponse& destination) {
    return call("get_status", api().get_status, destination);
}

std::uint8_t RavoDeviceHandle::start_autocalibration() {
    return call("start_autocalibration", api().start_autocalibration).result;
}

MeasurementSettingsResponse RavoDeviceHandle::get_measurement_settings() {
    return call("get_measurement_settings", api().get_measurement_settings);
}

MeasurementSettingsResponse& RavoDeviceHandle::get_measurement_settings(
    MeasurementSettingsResponse& destination) {
    return call("get_measurement_settings", api().get_measurement_settings, destination);
}

void RavoDeviceHandle::set_measurement_settings(const MeasurementSettingsRequest& request) {
    send("set_measurement_settings", api().set_measurement_settings, request);
}

void RavoDeviceHandle::start_measurement() {
    send("start_measurement", api().start_measurement);
}

CheckMeasurementStatusResponse RavoDeviceHandle::check_measurement_status() {
    return call("check_measurement_status", api().check_measurement_status);
}

CheckMeasurementStatusResponse& RavoDeviceHandle::check_measurement_status(
    CheckMeasurementStatusResponse& destination) {
    return call("check_measurement_status", api().check_measurement_status, destination);
}

GetMeasurementResponse RavoDeviceHandle::get_measurement(std::uint16_t frame_number) {
    return get_measurement(GetMeasurementRequest{frame_number});
}

GetMeasurementResponse RavoDeviceHandle::get_measurement(const GetMeasurementRequest& request) {
    return call("get_measurement", api().get_measurement, request);
}

GetMeasurementResponse& RavoDeviceHandle::get_measurement(const GetMeasurementRequest& request,
                                                          GetMeasurementResponse& destination) {
    return call("get_measurement", api().get_measurement, request, destination);
}

GetMeasurementRawResponse RavoDeviceHandle::get_measurement_raw(std::uint16_t frame) {
    return get_measurement_raw(GetMeasurementRawRequest{frame});
}

GetMeasurementRawResponse RavoDeviceHandle::get_measurement_raw(
    const GetMeasurementRawRequest& request) {
    return call("get_measurement_raw", api().get_measurement_raw, request);
}

GetMeasurementRawResponse& RavoDeviceHandle::get_measurement_raw(
    const GetMeasurementRawRequest& request, GetMeasurementRawResponse& destination) {
    return call("get_measurement_raw", api().get_measurement_raw, request, destination);
}

CalibrationSettingsResponse RavoDeviceHandle::get_calibration_settings() {
    return call("get_calibration_settings", api().get_calibration_settings);
}

CalibrationSettingsResponse& RavoDeviceHandle::get_calibration_settings(
    CalibrationSettingsResponse& destination) {
    return call("get_calibration_settings", api().get_calibration_settings, destination);
}

void RavoDeviceHandle::set_calibration_settings(const CalibrationSettingsRequest& request) {
    send("set_calibration_settings", api().set_calibration_settings, request);
}

}  // namespace tarvel::core::ravo10
