#pragma once

// A simulated multiplexer of three line-A modules, for work without hardware: it remembers
// the connected channel and nothing else.

#include "core/analogmultiplexer/analog_multiplexer_base.h"

namespace tarvel::core {

class AnalogMultiplexerVirtual : public AnalogMultiplexerBase {
  public:
    static constexpr int NUMBER_OF_MODULES = 3;

    explicit AnalogMultiplexerVirtual(std::string url = {}, bool defer_open = false);

    void close_device() override { open_ = false; }
    void connect_channel(const MultiplexerOutput& output) override;
    void disconnect_all_channels() override { connected_.reset(); }
    MultiplexerIdentityInformation get_identity_information() override;
    std::optional<MultiplexerOutput> get_connected_channel() override { return connected_; }
    void open_device() override { open_ = true; }

    bool is_open() const { return open_; }

  private:
    bool open_ = false;
    std::optional<MultiplexerOutput> connected_;
};

}  // namespace tarvel::core
