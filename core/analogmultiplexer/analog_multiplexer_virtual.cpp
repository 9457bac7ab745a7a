/*
 * Simulates a multiplexer in memory, applying the same output check as the hardware driver. The
 * open flag is only recorded: connecting and reading back a channel do not consult it, and closing
 * keeps the connection.
 */
#include "core/analogmultiplexer/analog_multiplexer_virtual.h"

namespace tarvel::core {

AnalogMultiplexerVirtual::AnalogMultiplexerVirtual(std::string url, bool defer_open)
    : AnalogMultiplexerBase(std::move(url)) {
    // Set before the opening is decided, so outputs of modules 1 to 3 are valid even when opening
    // is deferred.
    set_chain(std::vector<ModuleTypes>(NUMBER_OF_MODULES, ModuleTypes::MODULE_TYPE_A));
    if (!defer_open) {
        open_device();
    }
}

void AnalogMultiplexerVirtual::connect_channel(const MultiplexerOutput& output) {
    check_output(output);
    connected_ = MultiplexerOutput(output.channel_number, output.module_number);
}

MultiplexerIdentityInformation AnalogMultiplexerVirtual::get_identity_information() {
    MultiplexerIdentityInformation identity;
    identity.controller_name = "Virtual controller name";
    identity.firmware_version = {1, 2, 3};
    identity.hardware_version = {4, 5, 6};
    identity.manufacturer = "Ostrel";
    identity.product_name = "Virtual analog multiplexer";
    identity.reserved = "Reserved field";
    identity.serial_number = 123456789;
    return identity;
}

}  // namespace tarvel::core
