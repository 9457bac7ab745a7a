/*
 * Binds the tvmux library's functions to typed methods. The first handle constructed loads the
 * library and fills one table of function pointers, which later handles share. Each method passes
 * its command's name and pointer to the inherited call, when a record comes back, or send, when
 * none does.
 */
#include "core/analogmultiplexer/tvmux/tvmux_device_handle.h"

#include "core/xcall/xcall_errors.h"

namespace tarvel::core::tvmux {
namespace {

// A line request with zero reserved bytes.
ChannelForLineARequest line_request(std::uint8_t module_number, std::uint8_t channel_number) {
    // The empty braces zero the whole record, so the 14 reserved bytes never carry stray stack
    // contents to the device.
    ChannelForLineARequest request{};
    request.module_number = module_number;
    request.channel_number = channel_number;
    return request;
}

}  // namespace

Q_LOGGING_CATEGORY(tvmux_log, "tvmux")

Library::Library()
    : xcall(QStringLiteral("core/analogmultiplexer/tvmux"), "tvmux", "tvmux_", logging_callback) {
    // Each lookup fills the pointer whose type the Api struct declares. The name and the member
    // must belong together, because a mismatch between two commands of the same signature, such as
    // reset and save_settings, would still compile.
    xcall.resolve("get_identity_information", api.get_identity_information);
    xcall.resolve("get_chain_structure", api.get_chain_structure);
    xcall.resolve("set_channel_for_line_a", api.set_channel_for_line_a);
    xcall.resolve("get_channel_for_line_a", api.get_channel_for_line_a);
    xcall.resolve("set_channel_for_line_b", api.set_channel_for_line_b);
    xcall.resolve("get_channel_for_line_b", api.get_channel_for_line_b);
    xcall.resolve("all_channels_off", api.all_channels_off);
    xcall.resolve("save_settings", api.save_settings);
    xcall.resolve("read_settings", api.read_settings);
    xcall.resolve("reset", api.reset);
    xcall.resolve("reboot_to_bootloader", api.reboot_to_bootloader);
    xcall.resolve("debug_read", api.debug_read);
    xcall.resolve("debug_write", api.debug_write);
}

const Library& library() {
    // A function-local static is initialised once even when several threads arrive together. If
    // loading throws, it stays uninitialised and the next call tries again.
    static const Library loaded;
    return loaded;
}

// Uses the logging category alone and not library(), whose static is still being constructed while
// the library loads; calling it from here at that time would re-enter the initialisation.
void logging_callback(int level, const wchar_t* message, void* /*user_data*/) {
    write_library_log(tvmux_log(), level, message);
}

// Evaluating library() for the base class is what triggers loading, so an error in loading leaves
// this constructor before a handle exists.
TvmuxDeviceHandle::TvmuxDeviceHandle(std::string uri, bool defer_open)
    : XcallDeviceHandle(library().xcall, std::move(uri), defer_open) {}

const Api& TvmuxDeviceHandle::api() const {
    return library().api;
}

GetIdentityInformationResponse TvmuxDeviceHandle::get_identity_information() {
    return call("get_identity_information", api().get_identity_information);
}

GetChainStructureResponse TvmuxDeviceHandle::get_chain_structure() {
    return call("get_chain_structure", api().get_chain_structure);
}

void TvmuxDeviceHandle::set_channel_for_line_a(const ChannelForLineARequest& request) {
    send("set_channel_for_line_a", api().set_channel_for_line_a, request);
}

void TvmuxDeviceHandle::set_channel_for_line_a(std::uint8_t module_number,
                                               std::uint8_t channel_number) {
    // Resolves to the overload that takes a record, so both forms share one path to the device.
    set_channel_for_line_a(line_request(module_number, channel_number));
}

ChannelForLineAResponse TvmuxDeviceHandle::get_channel_for_line_a() {
    return call("get_channel_for_line_a", api().get_channel_for_line_a);
}

void TvmuxDeviceHandle::set_channel_for_line_b(const ChannelForLineBRequest& request) {
    send("set_channel_for_line_b", api().set_channel_for_line_b, request);
}

void TvmuxDeviceHandle::set_channel_for_line_b(std::uint8_t module_number,
                                               std::uint8_t channel_number) {
    // The line-A helper serves here too, because the line-B request is an alias of the same record
    // type.
    set_channel_for_line_b(line_request(module_number, channel_number));
}

ChannelForLineBResponse TvmuxDeviceHandle::get_channel_for_line_b() {
    return call("get_channel_for_line_b", api().get_channel_for_line_b);
}

void TvmuxDeviceHandle::all_channels_off() {
    send("all_channels_off", api().all_channels_off);
}

void TvmuxDeviceHandle::save_settings() {
    send("save_settings", api().save_settings);
}

void TvmuxDeviceHandle::read_settings() {
    send("read_settings", api().read_settings);
}

void TvmuxDeviceHandle::reset() {
    send("reset", api().reset);
}

void TvmuxDeviceHandle::reboot_to_bootloader() {
    send("reboot_to_bootloader", api().reboot_to_bootloader);
}

DebugReadResponse TvmuxDeviceHandle::debug_read() {
    return call("debug_read", api().debug_read);
}

// The request has the same layout as the answer of debug_read, so a block that was read can be
// passed back as it is.
void TvmuxDeviceHandle::debug_write(const DebugWriteRequest& request) {
    send("debug_write", api().debug_write, request);
}

}  // namespace tarvel::core::tvmux
