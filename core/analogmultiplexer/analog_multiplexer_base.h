#pragma once

// The contract of an analog multiplexer: a chain of switch modules, each of up to 64 channels,
// connecting one channel at a time to output line A, which leads to a measurer. The rules every
// multiplexer shares live here once: which outputs exist, reconnecting, closing on errors.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/analogmultiplexer/multiplexer_types.h"
#include "core/close_on_error.h"
#include "core/elements/multiplexer_output.h"

namespace tarvel::core {

class AnalogMultiplexerBase {
  public:
    explicit AnalogMultiplexerBase(std::string url = {});
    virtual ~AnalogMultiplexerBase();
    AnalogMultiplexerBase(const AnalogMultiplexerBase&) = delete;
    AnalogMultiplexerBase& operator=(const AnalogMultiplexerBase&) = delete;

    virtual void close_device() = 0;
    // Connects the output's module and channel to line A; BadMultiplexerOutputError, with
    // nothing changed, for an output the chain does not have.
    virtual void connect_channel(const MultiplexerOutput& output) = 0;
    virtual void disconnect_all_channels() = 0;
    virtual MultiplexerIdentityInformation get_identity_information() = 0;
    // The output connected to line A, or absent.
    virtual std::optional<MultiplexerOutput> get_connected_channel() = 0;
    virtual void open_device() = 0;
    // Closes and reopens; false (not an error) when reopening fails with a runtime or
    // operating-system error.
    virtual bool reconnect();

    // The module types in chain order, module 1 first; empty until opened.
    const std::vector<ModuleTypes>& get_chain_info() const { return chain_; }
    // Module from 1 to the chain's length, channel from MIN_ to MAX_CHANNEL_NUMBER.
    bool is_correct_output(const MultiplexerOutput& output) const;

    const std::string& url() const { return url_; }

  protected:
    // BadMultiplexerOutputError unless is_correct_output.
    void check_output(const MultiplexerOutput& output) const;
    void set_chain(std::vector<ModuleTypes> chain) { chain_ = std::move(chain); }

    template <typename Operation>
    auto close_on_error(Operation&& operation) -> decltype(operation()) {
        return core::close_on_error(std::forward<Operation>(operation), [this] { close_device(); });
    }

  private:
    std::string url_;
    std::vector<ModuleTypes> chain_;
};

}  // namespace tarvel::core
