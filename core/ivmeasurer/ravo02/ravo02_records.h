/*
 * Fixes the memory layout of the records exchanged with the RAVO02 library, so that both sides
 * read the same bytes. Plain structs describe requests and responses, and compile-time assertions
 * stop the build if a size or an offset moves. A change to a field therefore has to agree with the
 * library and with the assertions below.
 */
#pragma once

// The C records that cross the RAVO02 device library's interface: natural alignment, host byte
// order. The layouts are pinned below; the stand-in library in platform/ravo02 uses them too.

#include <cstddef>
#include <cstdint>

#include "core/ivmeasurer/ravo_shared_records.h"

namespace tarvel::core::ravo02 {

// Field by field the same in both device families.
using ravo::GetIdentityInformationResponse;
using ravo::GetMeasurementResponse;

struct GetMeasurementRequest {
    std::uint16_t frame;
};

struct CalibrateResponse {
    std::uint8_t result;
};

// The fields take 4 + 2 + 48 = 54 bytes; the 4-byte alignment of status adds two bytes of tail
// padding, which gives the pinned 56.
struct GetStatusResponse {
    std::uint32_t status;
    std::int16_t temp;
    std::uint8_t reserved[48];
};

struct MeasurementReadyResponse {
    std::uint8_t ready_status;
    std::uint8_t reserved[15];
};

struct AnalogDataRequest {
    std::uint16_t frame;
};

// Two arrays of 25 two-byte codes: the voltages fill bytes 0 to 49 and the currents start at byte
// 50.
struct AnalogDataResponse {
    std::uint16_t voltage_code[25];
    std::uint16_t current_code[25];
};

// The static constant takes no room in the object, so the record is still the single byte the
// library expects.
struct MainLightRequest {
    static constexpr std::uint8_t MAIN_LIGHT_STATE_ON = 1;
    std::uint8_t state;
};

struct HeadLightRequest {
    static constexpr std::uint8_t HEAD_LIGHT_STATE_ON = 1;
    std::uint8_t state;
};

// Seven 4-byte fields fill bytes 0 to 27 and the reserved bytes bring the record to 48. It serves
// both for writing settings and, through the alias below, for reading them.
struct MeasureSettingsRequest {
    static constexpr std::uint32_t CURRENT_SENSE_MODE_ISOLATED = 0;
    static constexpr std::uint32_t CURRENT_SENSE_MODE_250UA = 1;
    static constexpr std::uint32_t CURRENT_SENSE_MODE_2M5A = 2;
    static constexpr std::uint32_t CURRENT_SENSE_MODE_25MA = 3;
    // Binary 11, which covers the four modes 0 to 3; its value equals that of
    // CURRENT_SENSE_MODE_25MA, but it is a mask and not a mode.
    static constexpr std::uint32_t CURRENT_SENSE_MODE_BITS = 3;  // mask of the mode bits
    float desc_frequency;                                        // sampling rate, Hz
    float probe_signal_frequency;                                // Hz
    std::uint32_t number_points;
    std::uint32_t number_charge_points;
    float max_voltage;  // volts
    float max_current;
    std::uint32_t measure_flags;
    std::uint8_t reserved[20];
};
using MeasureSettingsResponse = MeasureSettingsRequest;

// offsetof is a constant expression, so a wrong offset is a compile error and costs nothing at run
// time.
#define TARVEL_PIN(Record, Field, Offset) static_assert(offsetof(Record, Field) == (Offset))

static_assert(sizeof(GetMeasurementRequest) == 2);
TARVEL_PIN(GetMeasurementRequest, frame, 0);

static_assert(sizeof(CalibrateResponse) == 1);
TARVEL_PIN(CalibrateResponse, result, 0);

static_assert(sizeof(GetStatusResponse) == 56);
TARVEL_PIN(GetStatusResponse, status, 0);
TARVEL_PIN(GetStatusResponse, temp, 4);
TARVEL_PIN(GetStatusResponse, reserved, 6);

static_assert(sizeof(MeasurementReadyResponse) == 16);
TARVEL_PIN(MeasurementReadyResponse, ready_status, 0);
TARVEL_PIN(MeasurementReadyResponse, reserved, 1);

static_assert(sizeof(AnalogDataRequest) == 2);
TARVEL_PIN(AnalogDataRequest, frame, 0);

static_assert(sizeof(AnalogDataResponse) == 100);
TARVEL_PIN(AnalogDataResponse, voltage_code, 0);
TARVEL_PIN(AnalogDataResponse, current_code, 50);

static_assert(sizeof(MainLightRequest) == 1);
TARVEL_PIN(MainLightRequest, state, 0);
static_assert(sizeof(HeadLightRequest) == 1);
TARVEL_PIN(HeadLightRequest, state, 0);

static_assert(sizeof(MeasureSettingsRequest) == 48);
TARVEL_PIN(MeasureSettingsRequest, desc_frequency, 0);
TARVEL_PIN(MeasureSettingsRequest, probe_signal_frequency, 4);
TARVEL_PIN(MeasureSettingsRequest, number_points, 8);
TARVEL_PIN(MeasureSettingsRequest, number_charge_points, 12);
TARVEL_PIN(MeasureSettingsRequest, max_voltage, 16);
TARVEL_PIN(MeasureSettingsRequest, max_current, 20);
TARVEL_PIN(MeasureSettingsRequest, measure_flags, 24);
TARVEL_PIN(MeasureSettingsRequest, reserved, 28);

#undef TARVEL_PIN

}  // namespace tarvel::core::ravo02
