// The functions that every Xcall library has, alike in every stand-in. Compiled into each of
// them under its prefix (DEVICESIM_PREFIX: ravo, tvmux), where common_devices() gives that
// library's devices.

#include <cstring>

#include "platform/devicesim/device_sessions.h"

using namespace tarvel::platform::devicesim;

#define DEVICESIM_PASTE(prefix, name) prefix##_##name
#define DEVICESIM_NAME(prefix, name) DEVICESIM_PASTE(prefix, name)
#define DEVICESIM_FUNCTION(name) DEVICESIM_NAME(DEVICESIM_PREFIX, name)

DEVICESIM_EXPORT int DEVICESIM_FUNCTION(set_logging_callback)(LogCallback callback,
                                                              void* user_data) {
    common_devices().log().set_callback(callback, user_data);
    return CODE_OK;
}

DEVICESIM_EXPORT int DEVICESIM_FUNCTION(reset_locks)() {
    return CODE_OK;
}

DEVICESIM_EXPORT int DEVICESIM_FUNCTION(fix_usbser_sys)() {
    return CODE_OK;
}

DEVICESIM_EXPORT int DEVICESIM_FUNCTION(open_device)(const char* uri) {
    return common_devices().open(uri);
}

DEVICESIM_EXPORT int DEVICESIM_FUNCTION(close_device)(int* device) {
    return common_devices().close(device);
}

// The buffer holds 9 bytes: at most 8 characters and the NUL.
DEVICESIM_EXPORT int DEVICESIM_FUNCTION(libversion)(char* buffer) {
    if (buffer == nullptr) {
        return CODE_VALUE_ERROR;
    }
    const std::string version = common_devices().library_version().substr(0, 8);
    std::memcpy(buffer, version.c_str(), version.size() + 1);
    return CODE_OK;
}

DEVICESIM_EXPORT int DEVICESIM_FUNCTION(get_profile)(int device, char** profile,
                                                     void* (*allocate)(std::size_t)) {
    return common_devices().get_profile(device, profile, allocate);
}

DEVICESIM_EXPORT int DEVICESIM_FUNCTION(set_profile)(int device, const char* profile,
                                                     std::size_t size) {
    return common_devices().set_profile(device, profile, size);
}

DEVICESIM_EXPORT int DEVICESIM_FUNCTION(get_identity_information)(int device, Identity* out) {
    return common_devices().get_identity_information(device, out);
}
