/*
 * Drives the hardware multiplexer through one tvmux device handle. Opening also reads the module
 * chain, which the base class then uses to judge outputs, so an output can be connected only after
 * a successful opening. Device commands run inside close_on_error, which calls close_device and
 * lets the original error go on to the caller.
 */
#include "core/analogmultiplexer/analog_multiplexer.h"

#include "core/analogmultiplexer/tvmux/tvmux_device_handle.h"
#include "core/ivmeasurer/ravo_measurer.h"

namespace tarvel::core {

using tvmux::GetChainStructureResponse;

std::vector<ModuleTypes> chain_of(const GetChainStructureResponse& record) {
    std::vector<ModuleTypes> chain;
    for (const std::uint8_t code : record.chain_structure) {
        if (code == GetChainStructureResponse::MODULE_TYPE_A) {
            chain.push_back(ModuleTypes::MODULE_TYPE_A);
        } else if (code == GetChainStructureResponse::MODULE_TYPE_AB) {
            chain.push_back(ModuleTypes::MODULE_TYPE_AB);
        }
    }
    return chain;
}

// The handle is always created deferred, so that even an immediate opening goes through
// open_device, which also reads the chain and closes the device on failure.
AnalogMultiplexer::AnalogMultiplexer(std::string url, bool defer_open)
    : AnalogMultiplexerBase(url), device_(std::make_unique<tvmux::TvmuxDeviceHandle>(url, true)) {
    if (!defer_open) {
        open_device();
    }
}

// Defined here because the header only declares TvmuxDeviceHandle, and unique_ptr needs the
// complete type to delete it.
AnalogMultiplexer::~AnalogMultiplexer() = default;

void AnalogMultiplexer::open_device() {
    // Both steps share one guard: if the chain cannot be read after the device has opened, the
    // device is closed again and the previously stored chain stays.
    close_on_error([this] {
        device_->open_device();
        set_chain(chain_of(device_->get_chain_structure()));
    });
}

void AnalogMultiplexer::close_device() {
    // This also runs as the cleanup of close_on_error, where an error thrown from here would
    // replace the one being reported.
    try {
        device_->close_device();
    } catch (const RuntimeError&) {
        // The handle is closed all the same.
    } catch (const OSError&) {
    }
}

void AnalogMultiplexer::connect_channel(const MultiplexerOutput& output) {
    // Checked outside the guard, so a bad output leaves the device open. The check also makes the
    // dereferences and the narrowing below valid: both numbers are present and the channel is at
    // most 64.
    check_output(output);
    close_on_error([&] {
        device_->set_channel_for_line_a(static_cast<std::uint8_t>(*output.module_number),
                                        static_cast<std::uint8_t>(*output.channel_number));
    });
}

void AnalogMultiplexer::disconnect_all_channels() {
    close_on_error([this] { device_->all_channels_off(); });
}

MultiplexerIdentityInformation AnalogMultiplexer::get_identity_information() {
    const tvmux::GetIdentityInformationResponse record =
        close_on_error([this] { return device_->get_identity_information(); });
    MultiplexerIdentityInformation identity;
    identity.controller_name =
        ravo::identity_text(record.controller_name, sizeof record.controller_name);
    identity.manufacturer = ravo::identity_text(record.manufacturer, sizeof record.manufacturer);
    identity.product_name = ravo::identity_text(record.product_name, sizeof record.product_name);
    identity.reserved = ravo::identity_text(record.reserved, sizeof record.reserved);
    identity.firmware_version = {record.firmware_major, record.firmware_minor,
                                 record.firmware_bugfix};
    identity.hardware_version = {record.hardware_major, record.hardware_minor,
                                 record.hardware_bugfix};
    identity.serial_number = record.serial_number;
    return identity;
}

std::optional<MultiplexerOutput> AnalogMultiplexer::get_connected_channel() {
    const tvmux::ChannelForLineAResponse record =
        close_on_error([this] { return device_->get_channel_for_line_a(); });
    // A zero in either field counts as no connection, since modules and channels are numbered from
    // 1.
    if (record.module_number == 0 || record.channel_number == 0) {
        return std::nullopt;
    }
    return MultiplexerOutput(record.channel_number, record.module_number);
}

}  // namespace tarvel::core
