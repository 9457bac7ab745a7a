#pragma once

// The C records that cross the tvmux device library's interface: natural alignment, host byte
// order. The layouts are pinned below; the stand-in library in platform/tvmux uses them too.

#include <cstddef>
#include <cstdint>

#include "core/ivmeasurer/ravo_shared_records.h"

namespace tarvel::core::tvmux {

// Field by field the identity record of the RAVO libraries.
using ravo::GetIdentityInformationResponse;

struct GetChainStructureResponse {
    static constexpr std::uint8_t MAX_CHAIN_LENGTH = 16;
    static constexpr std::uint8_t NO_MODULE = 0;
    static constexpr std::uint8_t MODULE_TYPE_A = 1;
    static constexpr std::uint8_t MODULE_TYPE_AB = 2;
    std::uint8_t chain_length;
    std::uint8_t chain_structure[16];  // module type code per chain position, position 1 first
    std::uint8_t reserved[16];
};

// Module and channel from 1; both 0 when no channel is connected.
struct ChannelForLineARequest {
    std::uint8_t module_number;
    std::uint8_t channel_number;
    std::uint8_t reserved[14];
};
using ChannelForLineAResponse = ChannelForLineARequest;
using ChannelForLineBRequest = ChannelForLineARequest;
using ChannelForLineBResponse = ChannelForLineARequest;

struct DebugReadResponse {
    std::uint8_t debug_data[128];
    std::uint8_t reserved[8];
};
using DebugWriteRequest = DebugReadResponse;

#define TARVEL_PIN(Record, Field, Offset) static_assert(offsetof(Record, Field) == (Offset))

static_assert(sizeof(GetChainStructureResponse) == 33);
TARVEL_PIN(GetChainStructureResponse, chain_length, 0);
TARVEL_PIN(GetChainStructureResponse, chain_structure, 1);
TARVEL_PIN(GetChainStructureResponse, reserved, 17);

static_assert(sizeof(ChannelForLineARequest) == 16);
TARVEL_PIN(ChannelForLineARequest, module_number, 0);
TARVEL_PIN(ChannelForLineARequest, channel_number, 1);
TARVEL_PIN(ChannelForLineARequest, reserved, 2);

static_assert(sizeof(DebugReadResponse) == 136);
TARVEL_PIN(DebugReadResponse, debug_data, 0);
TARVEL_PIN(DebugReadResponse, reserved, 128);

#undef TARVEL_PIN

}  // namespace tarvel::core::tvmux
