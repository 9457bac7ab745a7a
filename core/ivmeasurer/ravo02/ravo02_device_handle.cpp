/*
 * Wraps the RAVO02 library's C functions as methods of a device handle. Library resolves the
 * command pointers once per process, and each handle reaches them through api() and passes the
 * device number from its base class. A command's int result goes to check together with the
 * command name, while its data comes back through a record. Overloads that return by value build a
 * fresh record and forward to the overload that fills the caller's record, so the library call
 * itself is written in one place.
 */
#include "core/ivmeasurer/ravo02/ravo02_device_handle.h"

#include "core/xcall/xcall_errors.h"

namespace tarvel::core::ravo02 {

Q_LOGGING_CATEGORY(ravo02_log, "ravo02")

Library::Library()
    : xcall(QStringLiteral("core/ivmeasurer/ravo02"), "ravo", "ravo_", logging_callback) {
    // By the time this body runs, xcall is constructed and the pointers in api are null. Names are
    // given without the "ravo_" prefix handed to xcall above. Each pointer's type comes from its
    // Api field, so that declaration must match the C function.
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

// A function-local static is initialised once even when several threads make the first call
// together. If the constructor throws, the next call tries again.
const Library& library() {
    static const Library loaded;
    return loaded;
}

// Has the plain function signature that the library takes as a callback, so it captures nothing
// and finds its log category through ravo02_log().
void logging_callback(int level, const wchar_t* message, void* /*user_data*/) {
    write_library_log(ravo02_log(), level, message);
}

// Acts on the library as a whole and needs no open device; calling it loads the library if that
// has not happened yet.
void reset_locks() {
    check_result(library().xcall.common().reset_locks(), library().xcall.prefix() + "reset_locks");
}

void fix_usbser_sys() {
    check_result(library().xcall.common().fix_usbser_sys(),
                 library().xcall.prefix() + "fix_usbser_sys");
}

// The base class is initialised from library(), so constructing a handle loads the library even
// when defer_open leaves the device unopened.
RavoDeviceHandle::RavoDeviceHandle(std::string uri, bool defer_open)
    : XcallDeviceHandle(library().xcall, std::move(uri)) {
    if (!defer_open) {
        open_device();
    }
}

const Api& RavoDeviceHandle::api() const {
    return library().api;
}

GetIdentityInformationResponse RavoDeviceHandle::get_identity_information() {
    // The braces zero the record before the library writes to it. The reference that the other
    // overload returns is copied into the return value before record goes out of scope.
    GetIdentityInformationResponse record{};
    return get_identity_information(record);
}

// Fills the caller's record in place and returns that same object, so one record can be reused
// over many calls without copies.
GetIdentityInformationResponse& RavoDeviceHandle::get_identity_information(
    GetIdentityInformationResponse& destination) {
    check(api().get_identity_information(device(), &destination), "get_identity_information");
    return destination;
}

GetStatusResponse RavoDeviceHandle::get_status() {
    GetStatusResponse record{};
    return get_status(record);
}

GetStatusResponse& RavoDeviceHandle::get_status(GetStatusResponse& destination) {
    check(api().get_status(device(), &destination), "get_status");
    return destination;
}

void RavoDeviceHandle::start_measurement() {
    check(api().start_measurement(device()), "start_measurement");
}

// Wraps the bare frame number in the request record the library expects, then goes through the two
// overloads below.
GetMeasurementResponse RavoDeviceHandle::get_measurement(std::uint16_t frame) {
    return get_measurement(GetMeasurementRequest{frame});
}

GetMeasurementResponse RavoDeviceHandle::get_measurement(const GetMeasurementRequest& request) {
    GetMeasurementResponse record{};
    return get_measurement(request, record);
}

GetMeasurementResponse& RavoDeviceHandle::get_measurement(const GetMeasurementRequest& request,
                                                          GetMeasurementResponse& destination) {
    check(api().get_measurement(device(), &request, &destination), "get_measurement");
    return destination;
}

// Two results are involved: the int the function returns goes to check, and the byte in the record
// goes to the caller uninterpreted.
std::uint8_t RavoDeviceHandle::calibrate() {
    CalibrateResponse record{};
    check(api().calibrate(device(), &record), "calibrate");
    return record.result;
}

MeasurementReadyResponse RavoDeviceHandle::measurement_ready() {
    MeasurementReadyResponse record{};
    return measurement_ready(record);
}

MeasurementReadyResponse& RavoDeviceHandle::measurement_ready(
    MeasurementReadyResponse& destination) {
    check(api().measurement_ready(device(), &destination), "measurement_ready");
    return destination;
}

void RavoDeviceHandle::save_robust_settings() {
    check(api().save_robust_settings(device()), "save_robust_settings");
}

void RavoDeviceHandle::read_robust_settings() {
    check(api().read_robust_settings(device()), "read_robust_settings");
}

AnalogDataResponse RavoDeviceHandle::analog_data(std::uint16_t frame) {
    return analog_data(AnalogDataRequest{frame});
}

AnalogDataResponse RavoDeviceHandle::analog_data(const AnalogDataRequest& request) {
    AnalogDataResponse record{};
    return analog_data(request, record);
}

AnalogDataResponse& RavoDeviceHandle::analog_data(const AnalogDataRequest& request,
                                                  AnalogDataResponse& destination) {
    check(api().analog_data(device(), &request, &destination), "analog_data");
    return destination;
}

// The state byte is passed on as given; MainLightRequest::MAIN_LIGHT_STATE_ON is the named value
// for on.
void RavoDeviceHandle::main_light(std::uint8_t state) {
    main_light(MainLightRequest{state});
}

void RavoDeviceHandle::main_light(const MainLightRequest& request) {
    check(api().main_light(device(), &request), "main_light");
}

void RavoDeviceHandle::head_light(std::uint8_t state) {
    head_light(HeadLightRequest{state});
}

void RavoDeviceHandle::head_light(const HeadLightRequest& request) {
    check(api().head_light(device(), &request), "head_light");
}

MeasureSettingsResponse RavoDeviceHandle::get_measure_settings() {
    MeasureSettingsResponse record{};
    return get_measure_settings(record);
}

MeasureSettingsResponse& RavoDeviceHandle::get_measure_settings(
    MeasureSettingsResponse& destination) {
    check(api().get_measure_settings(device(), &destination), "get_measure_settings");
    return destination;
}

// MeasureSettingsResponse is an alias of the request type, so a record read by
// get_measure_settings can be changed and passed straight back here.
void RavoDeviceHandle::set_measure_settings(const MeasureSettingsRequest& request) {
    check(api().set_measure_settings(device(), &request), "set_measure_settings");
}

}  // namespace tarvel::core::ravo02
