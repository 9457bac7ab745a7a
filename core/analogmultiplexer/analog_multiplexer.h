#pragma once

// The tvmux hardware multiplexer: one device handle for the multiplexer's whole life, the
// chain structure read at every opening, line A switched and read back. Commands that talk to
// the device close it on runtime and operating-system errors.

#include <memory>

#include "core/analogmultiplexer/analog_multiplexer_base.h"
#include "core/analogmultiplexer/tvmux/tvmux_records.h"

namespace tarvel::core {

namespace tvmux {
class TvmuxDeviceHandle;
}

// The chain of a chain-structure record: its 16 entries in order, line-A and line-AB modules
// kept, every other code (no module, unknown ones) skipped; chain_length is not consulted.
std::vector<ModuleTypes> chain_of(const tvmux::GetChainStructureResponse& record);

class AnalogMultiplexer : public AnalogMultiplexerBase {
  public:
    // XcallDeviceUndefinedError when the device does not answer and opening is not deferred.
    explicit AnalogMultiplexer(std::string url, bool defer_open = false);
    ~AnalogMultiplexer() override;

    // Never fails: runtime and OS errors of the library are dropped.
    void close_device() override;
    void connect_channel(const MultiplexerOutput& output) override;
    void disconnect_all_channels() override;
    MultiplexerIdentityInformation get_identity_information() override;
    std::optional<MultiplexerOutput> get_connected_channel() override;
    void open_device() override;

  private:
    std::unique_ptr<tvmux::TvmuxDeviceHandle> device_;
};

}  // namespace tarvel::core
