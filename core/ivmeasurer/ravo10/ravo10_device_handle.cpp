/*
 * Gives the RAVO10 library's commands a C++ face: a process-wide Library holds the resolved
 * pointers, and each RavoDeviceHandle calls them with its own device number. Every command follows
 * one path, from the method through api() to the C function, whose int result goes to check under
 * the command's name. Reading commands come in pairs, one returning a new record and one filling a
 * record of the caller. The namespace keeps these types apart from the RAVO02 ones of the same
 * name.
 */
#include "core/ivmeasurer/ravo10/ravo10_device_handle.h"

#include "core/xcall/xcall_errors.h"

namespace tarvel::core::ravo10 {

Q_LOGGING_CATEGORY(ravo10_log, "ravo10")

Library::Library()
    : xcall(QStringLiteral("core/ivmeasurer/ravo10"), "ravo", "ravo_", logging_callback) {
    // The file name and prefix are the same as for RAVO02, so the folder given to xcall is what
    // selects this family's library. A new command needs a field in Api and a line here; without
    // the line its pointer is never filled.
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

// Loading happens at the first call and not at program start, so an exception from it reaches that
// caller. The object then lives until the process exits, which keeps the returned reference valid.
const Library& library() {
    static const Library loaded;
    return loaded;
}

// The library hands back a user pointer that is not needed here, since the log category is reached
// through a global function.
void logging_callback(int level, const wchar_t* message, void* /*user_data*/) {
    write_library_log(ravo10_log(), level, message);
}

void reset_locks() {
    check_result(library().xcall.common().reset_locks(), library().xcall.prefix() + "reset_locks");
}

// Like reset_locks, this is one of the library's common functions, reached through xcall.common()
// and not through Api. The full name is put together from the prefix, giving "ravo_fix_usbser_sys"
// in the check.
void fix_usbser_sys() {
    check_result(library().xcall.common().fix_usbser_sys(),
                 library().xcall.prefix() + "fix_usbser_sys");
}

// The uri is moved into the base class, which also receives the shared library object; the handle
// relies on that object outliving it.
RavoDeviceHandle::RavoDeviceHandle(std::string uri, bool defer_open)
    : XcallDeviceHandle(library().xcall, std::move(uri)) {
    // With defer_open set, the constructor returns without touching the device, and opening it is
    // left for later.
    if (!defer_open) {
        open_device();
    }
}

// Looks the table up through library() on each call, so the handle stores no pointers of its own.
const Api& RavoDeviceHandle::api() const {
    return library().api;
}

// Initialises the record first, so that fields the library leaves alone do not hold indeterminate
// values.
GetIdentityInformationResponse RavoDeviceHandle::get_identity_information() {
    GetIdentityInformationResponse record{};
    return get_identity_information(record);
}

// The address of destination goes straight to the library, so the caller's record must stay alive
// for the whole call; the reference returned is to that same record.
GetIdentityInformationResponse& RavoDeviceHandle::get_identity_information(
    GetIdentityInformationResponse& destination) {
    check(api().get_identity_information(device(), &destination), "get_identity_information");
    return destination;
}

GetDeviceRankResponse RavoDeviceHandle::get_device_rank() {
    GetDeviceRankResponse record{};
    return get_device_rank(record);
}

GetDeviceRankResponse& RavoDeviceHandle::get_device_rank(GetDeviceRankResponse& destination) {
    check(api().get_device_rank(device(), &destination), "get_device_rank");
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

// The byte from the response is returned as it came, separately from the call's own result, which
// goes to check. A caller has to look at the byte as well as handle errors.
std::uint8_t RavoDeviceHandle::start_autocalibration() {
    StartAutocalibrationResponse record{};
    check(api().start_autocalibration(device(), &record), "start_autocalibration");
    return record.result;
}

MeasurementSettingsResponse RavoDeviceHandle::get_measurement_settings() {
    MeasurementSettingsResponse record{};
    return get_measurement_settings(record);
}

MeasurementSettingsResponse& RavoDeviceHandle::get_measurement_settings(
    MeasurementSettingsResponse& destination) {
    check(api().get_measurement_settings(device(), &destination), "get_measurement_settings");
    return destination;
}

// The settings go to the library unchanged, with no range check at this level.
void RavoDeviceHandle::set_measurement_settings(const MeasurementSettingsRequest& request) {
    check(api().set_measurement_settings(device(), &request), "set_measurement_settings");
}

// Makes a single library call and does not wait for a result; check_measurement_status is the
// separate query for progress.
void RavoDeviceHandle::start_measurement() {
    check(api().start_measurement(device()), "start_measurement");
}

CheckMeasurementStatusResponse RavoDeviceHandle::check_measurement_status() {
    CheckMeasurementStatusResponse record{};
    return check_measurement_status(record);
}

CheckMeasurementStatusResponse& RavoDeviceHandle::check_measurement_status(
    CheckMeasurementStatusResponse& destination) {
    check(api().check_measurement_status(device(), &destination), "check_measurement_status");
    return destination;
}

// Builds the request from the frame number and picks the overload by its type, ending in the one
// that calls the library.
GetMeasurementResponse RavoDeviceHandle::get_measurement(std::uint16_t frame_number) {
    return get_measurement(GetMeasurementRequest{frame_number});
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

// Follows the same three steps as get_measurement but with its own request and response types, so
// the two kinds of record cannot be mixed up at compile time.
GetMeasurementRawResponse RavoDeviceHandle::get_measurement_raw(std::uint16_t frame) {
    return get_measurement_raw(GetMeasurementRawRequest{frame});
}

GetMeasurementRawResponse RavoDeviceHandle::get_measurement_raw(
    const GetMeasurementRawRequest& request) {
    GetMeasurementRawResponse record{};
    return get_measurement_raw(request, record);
}

// Both records are passed by address: the request is const and only read, while the response is
// written by the library.
GetMeasurementRawResponse& RavoDeviceHandle::get_measurement_raw(
    const GetMeasurementRawRequest& request, GetMeasurementRawResponse& destination) {
    check(api().get_measurement_raw(device(), &request, &destination), "get_measurement_raw");
    return destination;
}

CalibrationSettingsResponse RavoDeviceHandle::get_calibration_settings() {
    CalibrationSettingsResponse record{};
    return get_calibration_settings(record);
}

CalibrationSettingsResponse& RavoDeviceHandle::get_calibration_settings(
    CalibrationSettingsResponse& destination) {
    check(api().get_calibration_settings(device(), &destination), "get_calibration_settings");
    return destination;
}

// Takes the whole settings record at once, so a caller who wants to change one field needs to fill
// in the others too.
void RavoDeviceHandle::set_calibration_settings(const CalibrationSettingsRequest& request) {
    check(api().set_calibration_settings(device(), &request), "set_calibration_settings");
}

}  // namespace tarvel::core::ravo10
