#pragma once

// What every Xcall device handle shares: one open or closed connection to one device, with
// opening, closing, the library version and the device profile. The bindings of each library
// derive their RavoDeviceHandle / TvmuxDeviceHandle from it and add the device's commands.

#include <string>

#include "core/xcall/library_messages.h"
#include "core/xcall/xcall_errors.h"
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
    // Opens the device at once unless `defer_open`.
    XcallDeviceHandle(const XcallLibrary& library, std::string uri, bool defer_open);
    // Closes a held device; errors of that close are dropped.
    ~XcallDeviceHandle();

    // The held device value; 0 when closed, so that commands fail in the library.
    int device() const { return open_ ? device_ : 0; }
    // Runs `call`, one call of the library function `function` (without prefix) on this
    // device, and raises check_result's error for its result code, with what the library
    // logged meanwhile.
    template <typename Call>
    void check(const char* function, Call&& call) const {
        const int code = run_library_call(call);
        if (code != XCALL_OK) {
            raise(code, function);
        }
    }

    // One command of the library on the held device, by its C signature and its name without
    // prefix: send() for commands without a response, call() for those with one, filled (into
    // `destination` when given) and returned. A result code other than success raises its
    // Xcall error, naming the call and the device.
    void send(const char* function, int (*command)(int)) const {
        check(function, [&] { return command(device()); });
    }
    template <typename Request>
    void send(const char* function, int (*command)(int, const Request*),
              const Request& request) const {
        check(function, [&] { return command(device(), &request); });
    }
    template <typename Response>
    Response& call(const char* function, int (*command)(int, Response*),
                   Response& destination) const {
        check(function, [&] { return command(device(), &destination); });
        return destination;
    }
    template <typename Response>
    Response call(const char* function, int (*command)(int, Response*)) const {
        Response response{};
        return call(function, command, response);
    }
    template <typename Request, typename Response>
    Response& call(const char* function, int (*command)(int, const Request*, Response*),
                   const Request& request, Response& destination) const {
        check(function, [&] { return command(device(), &request, &destination); });
        return destination;
    }
    template <typename Request, typename Response>
    Response call(const char* function, int (*command)(int, const Request*, Response*),
                  const Request& request) const {
        Response response{};
        return call(function, command, request, response);
    }

  private:
    void raise(int code, const char* function) const;

    const XcallLibrary& library_;
    std::string uri_;
    int device_ = 0;
    bool open_ = false;
};

}  // namespace tarvel::core
