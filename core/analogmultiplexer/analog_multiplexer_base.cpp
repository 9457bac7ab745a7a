/*
 * Holds what multiplexers share whatever the device: comparing identities, reopening, and checking
 * an output against the module chain. Opening and closing are left to the derived class, and the
 * checks depend on chain_ being up to date when they run.
 */
#include "core/analogmultiplexer/analog_multiplexer_base.h"

namespace tarvel::core {

bool MultiplexerIdentityInformation::operator==(const MultiplexerIdentityInformation& other) const {
    return controller_name == other.controller_name && firmware_version == other.firmware_version &&
           hardware_version == other.hardware_version && manufacturer == other.manufacturer &&
           product_name == other.product_name && reserved == other.reserved &&
           serial_number == other.serial_number;
}

AnalogMultiplexerBase::AnalogMultiplexerBase(std::string url) : url_(std::move(url)) {}

AnalogMultiplexerBase::~AnalogMultiplexerBase() = default;

// Closes first so that the device is opened afresh. Only RuntimeError and OSError from opening
// become false; other exceptions, and anything close_device throws, reach the caller.
bool AnalogMultiplexerBase::reconnect() {
    close_device();
    try {
        open_device();
    } catch (const RuntimeError&) {
        return false;
    } catch (const OSError&) {
        return false;
    }
    return true;
}

// Modules count from 1: with two in the chain, 1 and 2 pass and 3 does not. An empty chain refuses
// every output.
bool AnalogMultiplexerBase::is_correct_output(const MultiplexerOutput& output) const {
    if (!output.module_number || !output.channel_number) {
        return false;
    }
    const int module = *output.module_number;
    const int channel = *output.channel_number;
    return module >= 1 && module <= static_cast<int>(chain_.size()) &&
           channel >= MIN_CHANNEL_NUMBER && channel <= MAX_CHANNEL_NUMBER;
}

void AnalogMultiplexerBase::check_output(const MultiplexerOutput& output) const {
    if (!is_correct_output(output)) {
        const auto number = [](const std::optional<int>& value) {
            return value ? std::to_string(*value) : std::string("none");
        };
        // An empty url_ is taken to mean the virtual multiplexer, which has no address to name.
        throw BadMultiplexerOutputError(
            "module " + number(output.module_number) + ", channel " +
            number(output.channel_number) + "; " +
            (url_.empty() ? std::string("the virtual multiplexer") : "the multiplexer " + url_) +
            " has " + std::to_string(chain_.size()) +
            (chain_.size() == 1 ? " module" : " modules") + " of channels " +
            std::to_string(MIN_CHANNEL_NUMBER) + " to " + std::to_string(MAX_CHANNEL_NUMBER));
    }
}

}  // namespace tarvel::core
