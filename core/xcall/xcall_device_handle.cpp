/*
 * Keeps one device value together with an open flag and routes the library's calls through the
 * message record, so that a failure can quote what the library logged. Opening stores the value
 * and sets the flag only after success; closing clears both before calling the library. Profile
 * text is received in buffers that the library requests through a callback, which are tracked per
 * thread and freed when the call is over.
 */
#include "core/xcall/xcall_device_handle.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/xcall/xcall_errors.h"

namespace tarvel::core {
namespace {

constexpr int NO_DEVICE = -1;

// Buffers handed to the library by the profile allocator during one call on this thread; the
// bindings own and release them.
thread_local std::vector<void*> profile_buffers;

// One zeroed byte beyond the requested size keeps the text NUL-terminated even when the library
// fills every byte it asked for.
void* allocate_profile(std::size_t size) {
    void* buffer = std::calloc(size + 1, 1);
    if (buffer != nullptr) {
        profile_buffers.push_back(buffer);
    }
    return buffer;
}

void release_profile_buffers() {
    for (void* buffer : profile_buffers) {
        std::free(buffer);
    }
    profile_buffers.clear();
}

}  // namespace

XcallDeviceHandle::XcallDeviceHandle(const XcallLibrary& library, std::string uri, bool defer_open)
    : library_(library), uri_(std::move(uri)) {
    if (!defer_open) {
        open_device();
    }
}

XcallDeviceHandle::~XcallDeviceHandle() {
    try {
        close_device();
    } catch (const Error&) {
        // The device is released by the library all the same.
    }
}

bool XcallDeviceHandle::open_device() {
    if (open_) {
        return false;
    }
    // The return value here is the device itself, not a result code, so check() does not fit: it
    // would treat any nonzero device as a failure.
    const int device =
        run_library_call([this] { return library_.common().open_device(uri_.c_str()); });
    if (device == NO_DEVICE) {
        throw XcallDeviceUndefinedError(
            with_library_said(library_.prefix() + "open_device on " + uri_ + ": no device answers",
                              library_messages_of_last_call()));
    }
    device_ = device;
    open_ = true;
    return true;
}

bool XcallDeviceHandle::close_device() {
    if (!open_) {
        return false;
    }
    // The state is cleared before the call, so a close that raises is not tried again by the
    // destructor. The library gets the address of a local copy.
    int device = device_;
    open_ = false;
    device_ = 0;
    check("close_device", [&] { return library_.common().close_device(&device); });
    return true;
}

std::string XcallDeviceHandle::lib_version() const {
    // Eight characters plus the NUL; strnlen stops at the array's end if the library leaves no
    // terminator.
    char buffer[9] = "00.00.00";
    check_result(run_library_call([&] { return library_.common().libversion(buffer); }),
                 library_.prefix() + "libversion", library_messages_of_last_call());
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

std::string XcallDeviceHandle::get_profile() {
    char* profile = nullptr;
    // Frees the buffers on both ways out: when check raises, and on return, after the result
    // string has been copied from the buffer.
    struct Release {
        ~Release() { release_profile_buffers(); }
    } release;
    check("get_profile",
          [&] { return library_.common().get_profile(device(), &profile, allocate_profile); });
    return profile != nullptr ? std::string(profile) : std::string();
}

void XcallDeviceHandle::set_profile(const std::string& profile) {
    check("set_profile",
          [&] { return library_.common().set_profile(device(), profile.c_str(), profile.size()); });
}

void XcallDeviceHandle::raise(int code, const char* function) const {
    check_result(code, library_.prefix() + function + " on " + uri_,
                 library_messages_of_last_call());
}

}  // namespace tarvel::core
