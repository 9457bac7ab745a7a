#pragma once

// What every Xcall device handle shares: one open or closed connection to one device, with
// opening, closing, the library version and the device profile. The bindings of each library
// derive their RavoDeviceHandle / TvmuxDeviceHandle from it and add the device's commands.

#include <string>

#include "core/xcall/xcall_library.h"

namespace tarvel::core {

class XcallDeviceHandle {
  public:
    XcallDeviceHandle(const XcallDeviceHandle&) = delete;
    XcallDeviceHandle& operator=(const XcallDeviceHandle&) = delete;

    // The device URI as UTF-8 bytes.
    const std::string& uri() const { return uri_; }
    bool is_open() const { return open_; }

    // True when it opened the device, false when the handle already held one (the library is
    // not called then). XcallDeviceUndefinedError when no device answers; the handle stays
    // closed.
    bool open_device();
    // True when it closed the device, false when the handle held none. A failing close raises,
    // but the handle is closed all the same.
    bool close_device();
    // The library's version text; needs no open device.
    std::string lib_version() const;
    std::string get_profile();
    void set_profile(const std::string& profile);

  protected:
    XcallDeviceHandle(const XcallLibrary& library, std::string uri);
    // Closes a held device; errors of that close are dropped.
    ~XcallDeviceHandle();

    // The held device value; 0 when closed, so that commands fail in the library.
    int device() const { return open_ ? device_ : 0; }
    // check_result for the library function `function` (without prefix) called on this device.
    void check(int code, const char* function) const;

  private:
    const XcallLibrary& library_;
    std::string uri_;
    int device_ = 0;
    bool open_ = false;
};

}  // namespace tarvel::core
