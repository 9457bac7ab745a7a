/*
 * Defines the measurement frame and the identity record once for both device families, so that
 * code templated on the handle or the record can treat them alike. The checks at the end fix each
 * size and field offset at compile time, so an edit that would shift data for either library does
 * not build.
 */
#pragma once

// The C records that the RAVO10 and RAVO02 device libraries share field by field (the tvmux
// library has the same identity record): natural alignment, host byte order, layouts pinned
// below.

#include <cstddef>
#include <cstdint>

namespace tarvel::core::ravo {

// One frame of 25 samples, voltage[i] belonging with current[i]; read_curve turns the currents
// into amperes.
struct GetMeasurementResponse {
    float voltage[25];  // volts
    float current[25];  // milliamperes
};

// The text fields must stay arrays, because identity_of passes their sizeof as the length to
// decode. The order of the version fields keeps each 16-bit and 32-bit number naturally aligned,
// so the 72 bytes contain no padding.
struct GetIdentityInformationResponse {
    std::uint8_t manufacturer[16];
    std::uint8_t product_name[16];
    std::uint8_t controller_name[16];
    std::uint8_t hardware_major;
    std::uint8_t hardware_minor;
    std::uint16_t hardware_bugfix;
    std::uint8_t bootloader_major;
    std::uint8_t bootloader_minor;
    std::uint16_t bootloader_bugfix;
    std::uint8_t firmware_major;
    std::uint8_t firmware_minor;
    std::uint16_t firmware_bugfix;
    std::uint32_t serial_number;
    std::uint8_t reserved[8];
};

// Undefined again at the end, which lets ravo10_records.h define the same name after including
// this header.
#define TARVEL_PIN(Record, Field, Offset) static_assert(offsetof(Record, Field) == (Offset))

static_assert(sizeof(GetMeasurementResponse) == 200);
TARVEL_PIN(GetMeasurementResponse, voltage, 0);
TARVEL_PIN(GetMeasurementResponse, current, 100);

static_assert(sizeof(GetIdentityInformationResponse) == 72);
TARVEL_PIN(GetIdentityInformationResponse, manufacturer, 0);
TARVEL_PIN(GetIdentityInformationResponse, product_name, 16);
TARVEL_PIN(GetIdentityInformationResponse, controller_name, 32);
TARVEL_PIN(GetIdentityInformationResponse, hardware_major, 48);
TARVEL_PIN(GetIdentityInformationResponse, hardware_minor, 49);
TARVEL_PIN(GetIdentityInformationResponse, hardware_bugfix, 50);
TARVEL_PIN(GetIdentityInformationResponse, bootloader_major, 52);
TARVEL_PIN(GetIdentityInformationResponse, bootloader_minor, 53);
TARVEL_PIN(GetIdentityInformationResponse, bootloader_bugfix, 54);
TARVEL_PIN(GetIdentityInformationResponse, firmware_major, 56);
TARVEL_PIN(GetIdentityInformationResponse, firmware_minor, 57);
TARVEL_PIN(GetIdentityInformationResponse, firmware_bugfix, 58);
TARVEL_PIN(GetIdentityInformationResponse, serial_number, 60);
TARVEL_PIN(GetIdentityInformationResponse, reserved, 64);

#undef TARVEL_PIN

}  // namespace tarvel::core::ravo
