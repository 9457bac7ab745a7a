#pragma once

// Bindings of the tvmux multiplexer library (libtvmux.so / tvmux.dll in this folder's
// per-platform subfolder): the library, loaded once per process, its log callback, and
// TvmuxDeviceHandle with every device command. Result codes become Xcall errors (core/xcall).

#include <QLoggingCategory>
#include <cstdint>
#include <string>

#include "core/analogmultiplexer/tvmux/tvmux_records.h"
#include "core/xcall/xcall_device_handle.h"
#include "core/xcall/xcall_library.h"

namespace tarvel::core::tvmux {

Q_DECLARE_LOGGING_CATEGORY(tvmux_log)

// The library's commands beyond the common ones.
struct Api {
    int (*get_identity_information)(int, GetIdentityInformationResponse*) = nullptr;
    int (*get_chain_structure)(int, GetChainStructureResponse*) = nullptr;
    int (*set_channel_for_line_a)(int, const ChannelForLineARequest*) = nullptr;
    int (*get_channel_for_line_a)(int, ChannelForLineAResponse*) = nullptr;
    int (*set_channel_for_line_b)(int, const ChannelForLineBRequest*) = nullptr;
    int (*get_channel_for_line_b)(int, ChannelForLineBResponse*) = nullptr;
    int (*all_channels_off)(int) = nullptr;
    int (*save_settings)(int) = nullptr;
    int (*read_settings)(int) = nullptr;
    int (*reset)(int) = nullptr;
    int (*reboot_to_bootloader)(int) = nullptr;
    int (*debug_read)(int, DebugReadResponse*) = nullptr;
    int (*debug_write)(int, const DebugWriteRequest*) = nullptr;
};

struct Library {
    Library();
    XcallLibrary xcall;
    Api api;
};

// The loaded library; loads it at the first call.
const Library& library();

// The library's log callback: level 1 error, 2 warning, 3 info, 4 debug, into "tvmux".
void logging_callback(int level, const wchar_t* message, void* user_data);

class TvmuxDeviceHandle : public XcallDeviceHandle {
  public:
    explicit TvmuxDeviceHandle(std::string uri, bool defer_open = false);

    GetIdentityInformationResponse get_identity_information();
    GetChainStructureResponse get_chain_structure();
    void set_channel_for_line_a(const ChannelForLineARequest& request);
    void set_channel_for_line_a(std::uint8_t module_number, std::uint8_t channel_number);
    ChannelForLineAResponse get_channel_for_line_a();
    void set_channel_for_line_b(const ChannelForLineBRequest& request);
    void set_channel_for_line_b(std::uint8_t module_number, std::uint8_t channel_number);
    ChannelForLineBResponse get_channel_for_line_b();
    void all_channels_off();
    void save_settings();
    void read_settings();
    void reset();
    void reboot_to_bootloader();
    DebugReadResponse debug_read();
    void debug_write(const DebugWriteRequest& request);

  private:
    const Api& api() const;
};

}  // namespace tarvel::core::tvmux
