#pragma once

// Safe device opening: opens a fresh handle of a device library and checks, in order, that the
// device answers, that the compatibility file lists the library's version, that the device is
// the file's model and that its firmware fits one of the version's masks. A failed check is
// logged (two lines through the log sink) and raised with the handle closed; with force_open
// it is only logged and the handle is returned open, except when the device cannot be opened.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ivmeasurer/safe_open_errors.h"
#include "core/xcall/xcall_library.h"

namespace tarvel::core {

// Called with (level, text, 0): 1 for an error, 2 for a warning.
using LogSink = XcallLogCallback;

// What the check needs of a device handle.
struct SafeOpenDevice {
    std::string uri;
    std::function<void()> open;
    std::function<void()> close;
    std::function<std::string()> lib_version;
    // Controller name and firmware version text.
    std::function<std::pair<std::string, std::string>()> identity;
};

// What the check found out about the device.
struct SafeOpenFindings {
    bool status = true;  // true when no check failed
    std::optional<std::string> controller_name;
    std::optional<std::string> library_version;
    std::optional<std::string> firmware_version;
    std::vector<std::string> firmware_masks;
};

// The findings with the device handle, open unless a check failed without force.
template <typename Handle>
struct SafeOpenResult : SafeOpenFindings {
    std::unique_ptr<Handle> handle;
};

// The check run on a device; config_path relative to the measurer folder when not absolute.
SafeOpenFindings run_safe_open_check(const SafeOpenDevice& device, const std::string& config_path,
                                     LogSink log_sink, bool force_open);

// The 16 controller_name bytes, one character per byte, trailing NULs removed (UTF-8 result).
// Deliberately not ravo::identity_text(), which decodes UTF-8 and drops every NUL for display:
// the compatibility check compares this name with the masks of cur.ini, so every byte must
// stay one character, whatever the device wrote.
std::string controller_name_of(const unsigned char* bytes, std::size_t size);

// Handle: a device handle class constructed from (uri, defer_open) with open_device,
// close_device, lib_version and get_identity_information.
template <typename Handle>
SafeOpenResult<Handle> open_device_safe(const std::string& uri, const std::string& config_path,
                                        LogSink log_sink, bool force_open = false) {
    auto handle = std::make_unique<Handle>(uri, true);
    Handle& h = *handle;
    SafeOpenDevice device{
        h.uri(),
        [&h] { h.open_device(); },
        [&h] { h.close_device(); },
        [&h] { return h.lib_version(); },
        [&h] {
            const auto identity = h.get_identity_information();
            return std::make_pair(
                controller_name_of(identity.controller_name, sizeof identity.controller_name),
                std::to_string(identity.firmware_major) + "." +
                    std::to_string(identity.firmware_minor) + "." +
                    std::to_string(identity.firmware_bugfix));
        },
    };
    return {{run_safe_open_check(device, config_path, log_sink, force_open)}, std::move(handle)};
}

}  // namespace tarvel::core
