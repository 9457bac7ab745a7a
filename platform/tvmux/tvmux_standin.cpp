// Stand-in for the maker's tvmux multiplexer library: the same C functions, records and result
// codes, answering for the simulated multiplexers of a device table (platform/devicesim). The
// functions every Xcall library has are in platform/devicesim/xcall_common_functions.cpp.
// Switching line A puts the component of the channel under the probe of the measurer that the
// table names on line A.

#include <cstring>

#include "core/analogmultiplexer/tvmux/tvmux_records.h"
#include "platform/devicesim/device_sessions.h"
#include "platform/devicesim/probe_wiring.h"

using namespace tarvel::core::tvmux;
using namespace tarvel::platform::devicesim;

namespace {

constexpr const char* LIBRARY_VERSION = "01.00.00";
constexpr int CHANNELS_PER_MODULE = 64;

struct DeviceState {
    // What the two line getters answer; a default record stands for a line that is switched off.
    ChannelForLineARequest line_a{};
    ChannelForLineBRequest line_b{};
    // The block last given to tvmux_debug_write; switching the channels off or resetting leaves it
    // alone.
    DebugReadResponse debug{};
    std::string profile;
};

DeviceState initial_state(const DeviceEntry& entry) {
    DeviceState state;
    state.profile = entry.profile;
    return state;
}

DeviceSessions<DeviceState>& devices() {
    // Built on the first call and kept from then on, so that the exported functions and
    // common_devices() share one set of sessions.
    static DeviceSessions<DeviceState> sessions("TARVEL_TVMUX_DEVICES", LIBRARY_VERSION,
                                                initial_state,
                                                reinterpret_cast<const void*>(&devices), "tvmux_");
    return sessions;
}

// A chain of two module codes and one NO_MODULE gives 2, which set_line takes as the highest
// module number.
int module_count(const DeviceEntry& entry) {
    int modules = 0;
    for (const int code : entry.chain) {
        modules += code != GetChainStructureResponse::NO_MODULE ? 1 : 0;
    }
    return modules;
}

// The component now under line A: that of the channel, or an open line.
void wire_line_a(const DeviceEntry& entry, const ChannelForLineARequest& line) {
    // Without a measurer named for line A there is no probe to wire; the caller has already stored
    // the channel by then.
    if (entry.line_a.empty()) {
        return;
    }
    // A valid channel for which the table lists no component reads as an open circuit, not as an
    // error.
    Component component{ComponentKind::OPEN, 0.0, 0.0};
    const auto it = entry.channels.find({line.module_number, line.channel_number});
    if (it != entry.channels.end()) {
        component = it->second;
    }
    wire_probe(entry.line_a, component);
}

// Switches a line to a channel of the chain; -3 for a channel the chain does not have.
int set_line(const char* name, const DeviceEntry& entry, const ChannelForLineARequest& in,
             ChannelForLineARequest& line) {
    // Both numbers start at 1: with two modules, module 2 channel 64 passes, while module 3,
    // channel 0 or channel 65 is refused. The check comes before the line is touched, so a refused
    // request leaves the former channel in place.
    if (in.module_number < 1 || in.module_number > module_count(entry) || in.channel_number < 1 ||
        in.channel_number > CHANNELS_PER_MODULE) {
        devices().log().write(LOG_WARNING, std::string(name) + ": no channel " +
                                               std::to_string(in.channel_number) + " on module " +
                                               std::to_string(in.module_number));
        return CODE_VALUE_ERROR;
    }
    // Only the two checked numbers go onto a fresh record; anything else in the caller's request
    // is dropped and does not show up when the line is read back.
    line = ChannelForLineARequest{};
    line.module_number = in.module_number;
    line.channel_number = in.channel_number;
    return CODE_OK;
}

// Has the signature of a device command, so that tvmux_all_channels_off and tvmux_reset can pass
// it on directly. The lines are cleared first because wire_line_a looks up the component from the
// record it is given; line B has no wiring to undo.
int all_channels_off(DeviceState& state, const DeviceEntry& entry) {
    state.line_a = ChannelForLineARequest{};
    state.line_b = ChannelForLineBRequest{};
    wire_line_a(entry, state.line_a);
    return CODE_OK;
}

// A command on an open device that needs nothing but the device.
template <typename Command>
int simple(int device, const char* name, Command&& command) {
    return devices().call(device, name, std::forward<Command>(command));
}

}  // namespace

// Hands this library's own sessions to the functions that the Xcall libraries have in common.
CommonDevices& tarvel::platform::devicesim::common_devices() {
    return devices();
}

DEVICESIM_EXPORT int tvmux_get_chain_structure(int device, GetChainStructureResponse* out) {
    return devices().call(
        device, "tvmux_get_chain_structure", out, [&](DeviceState&, const DeviceEntry& entry) {
            *out = GetChainStructureResponse{};
            // The length covers each entry of the chain, NO_MODULE ones included, so it can be
            // larger than module_count.
            out->chain_length = static_cast<std::uint8_t>(entry.chain.size());
            for (std::size_t i = 0; i < entry.chain.size(); ++i) {
                out->chain_structure[i] = static_cast<std::uint8_t>(entry.chain[i]);
            }
            return CODE_OK;
        });
}

DEVICESIM_EXPORT int tvmux_set_channel_for_line_a(int device, const ChannelForLineARequest* in) {
    return devices().call(device, "tvmux_set_channel_for_line_a", in,
                          [&](DeviceState& state, const DeviceEntry& entry) {
                              const int code = set_line("tvmux_set_channel_for_line_a", entry, *in,
                                                        state.line_a);
                              // The probe is rewired only after a successful switch, which keeps
                              // the wired component in step with the stored channel.
                              if (code == CODE_OK) {
                                  wire_line_a(entry, state.line_a);
                              }
                              return code;
                          });
}

DEVICESIM_EXPORT int tvmux_get_channel_for_line_a(int device, ChannelForLineAResponse* out) {
    return devices().call(device, "tvmux_get_channel_for_line_a", out,
                          [&](DeviceState& state, const DeviceEntry&) {
                              *out = state.line_a;
                              return CODE_OK;
                          });
}

DEVICESIM_EXPORT int tvmux_set_channel_for_line_b(int device, const ChannelForLineBRequest* in) {
    return devices().call(device, "tvmux_set_channel_for_line_b", in,
                          [&](DeviceState& state, const DeviceEntry& entry) {
                              // Line B follows the same numbering rules as line A, but its channel
                              // is only remembered: no component is put under a probe.
                              return set_line("tvmux_set_channel_for_line_b", entry, *in,
                                              state.line_b);
                          });
}

DEVICESIM_EXPORT int tvmux_get_channel_for_line_b(int device, ChannelForLineBResponse* out) {
    return devices().call(device, "tvmux_get_channel_for_line_b", out,
                          [&](DeviceState& state, const DeviceEntry&) {
                              *out = state.line_b;
                              return CODE_OK;
                          });
}

DEVICESIM_EXPORT int tvmux_all_channels_off(int device) {
    return simple(device, "tvmux_all_channels_off", all_channels_off);
}

DEVICESIM_EXPORT int tvmux_save_settings(int device) {
    // Reports success without storing anything; tvmux_read_settings likewise leaves the lines as
    // they are.
    return simple(device, "tvmux_save_settings",
                  [](DeviceState&, const DeviceEntry&) { return CODE_OK; });
}

DEVICESIM_EXPORT int tvmux_read_settings(int device) {
    return simple(device, "tvmux_read_settings",
                  [](DeviceState&, const DeviceEntry&) { return CODE_OK; });
}

// A reset switches every channel off.
DEVICESIM_EXPORT int tvmux_reset(int device) {
    return simple(device, "tvmux_reset", all_channels_off);
}

DEVICESIM_EXPORT int tvmux_reboot_to_bootloader(int device) {
    // Unlike tvmux_reset, this command leaves both lines on their channels.
    return simple(device, "tvmux_reboot_to_bootloader",
                  [](DeviceState&, const DeviceEntry&) { return CODE_OK; });
}

DEVICESIM_EXPORT int tvmux_debug_read(int device, DebugReadResponse* out) {
    return devices().call(device, "tvmux_debug_read", out,
                          [&](DeviceState& state, const DeviceEntry&) {
                              *out = state.debug;
                              return CODE_OK;
                          });
}

DEVICESIM_EXPORT int tvmux_debug_write(int device, const DebugWriteRequest* in) {
    return devices().call(
        device, "tvmux_debug_write", in, [&](DeviceState& state, const DeviceEntry&) {
            // The stored block sets the number of bytes copied, and tvmux_debug_read returns them
            // until the next write.
            std::memcpy(state.debug.debug_data, in->debug_data, sizeof state.debug.debug_data);
            return CODE_OK;
        });
}
