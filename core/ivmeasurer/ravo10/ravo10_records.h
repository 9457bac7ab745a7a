/*
 * Gives the pointer arguments of the RAVO10 commands their types: requests carry values to the
 * library, responses are filled in by it. Frame requests carry one index, and the matching
 * response carries 25 samples, so a curve is assembled from several calls. The settings and
 * calibration records serve for both reading and writing. The compile-time checks after the
 * structs tie every field to its byte position, so a moved, resized or reordered field stops the
 * build instead of shifting data at run time.
 */
#pragma once

// The C records that cross the RAVO10 device library's interface: natural alignment, host byte
// order. The layouts are pinned below; the stand-in library in platform/ravo10 uses them too.

#include <cstddef>
#include <cstdint>

#include "core/ivmeasurer/ravo_shared_records.h"

namespace tarvel::core::ravo10 {

// Field by field the same in both device families.
using ravo::GetIdentityInformationResponse;
using ravo::GetMeasurementResponse;

// The static constants here and in the other records take no space in the object, which is why
// this one is still 2 bytes. FRAME_SIZE has to agree with the array length in
// GetMeasurementResponse.
struct GetMeasurementRequest {
    static constexpr std::uint16_t FRAME_SIZE = 25;  // points per frame
    std::uint16_t frame_number;
};

struct StartAutocalibrationResponse {
    static constexpr std::uint8_t CALIBRATION_OK = 0;
    std::uint8_t result;
};

// The fields end at byte 54 (4 + 2 + 48), and the 4-byte alignment of status rounds the size up to
// 56. The last two bytes are padding that belongs to no field.
struct GetStatusResponse {
    static constexpr std::uint32_t STATUS_OK = 0;
    std::uint32_t status;
    std::int16_t temp;
    std::uint8_t reserved[48];
};

struct CheckMeasurementStatusResponse {
    static constexpr std::uint8_t MEASUREMENT_NOT_COMPLETE = 0;
    static constexpr std::uint8_t MEASUREMENT_COMPLETE = 1;
    std::uint8_t ready_status;
    std::uint8_t reserved[15];
};

struct GetMeasurementRawRequest {
    std::uint16_t frame;
};

// Both arrays belong to the one frame asked for. Each takes 25 * 2 = 50 bytes, so the low codes
// start at byte 50.
struct GetMeasurementRawResponse {
    std::uint16_t adc_high_code[25];
    std::uint16_t adc_low_code[25];
};

struct GetDeviceRankResponse {
    static constexpr std::uint32_t RANKING_NOT_SUPPORTED = 0;
    static constexpr std::uint32_t RANK_PRIMARY = 1;
    std::uint32_t rank;
    std::uint8_t reserved0[128];
};

// The reserved arrays hold later fields in place: reserved0 fills bytes 20 to 23 so that
// current_sensor_mode lands on 24, and reserved1 runs from 29 to the end at 48. Because the
// response is an alias of this type, a record read from the device can be altered and passed back
// without copying field by field.
struct MeasurementSettingsRequest {
    static constexpr std::uint32_t MIN_NUMBER_POINTS = 10;
    static constexpr std::uint32_t MAX_NUMBER_POINTS = 1000;
    static constexpr std::uint32_t CURRENT_SENSE_MODE_ISOLATED = 0;
    static constexpr std::uint32_t CURRENT_SENSE_MODE_I_LOW = 1;
    static constexpr std::uint32_t CURRENT_SENSE_MODE_I_MID = 2;
    static constexpr std::uint32_t CURRENT_SENSE_MODE_I_HIGH = 3;
    static constexpr std::uint8_t OUT_MODE_PROBE_SIGNAL_CONTINUOUS = 0;
    static constexpr std::uint8_t OUT_MODE_GROUNDED_CONTINUOUS = 1;
    static constexpr std::uint8_t OUT_MODE_PROBE_SIGNAL_WITH_GROUNDING = 2;
    float sampling_rate;           // Hz
    float probe_signal_frequency;  // Hz
    std::uint32_t number_points;
    std::uint32_t number_charge_points;
    float max_voltage;  // volts
    std::uint8_t reserved0[4];
    std::uint32_t current_sensor_mode;
    std::uint8_t output_mode;
    std::uint8_t reserved1[19];
};
using MeasurementSettingsResponse = MeasurementSettingsRequest;

// Eight reserved bytes, eight floats and 72 reserved bytes give 8 + 32 + 72 = 112, with no padding
// between them.
struct CalibrationSettingsRequest {
    std::uint8_t reserved0[8];
    float adc_mult;
    float adcv_offset;
    float current_sense1_mult;
    float current_sense1_offset;
    float current_sense2_mult;
    float current_sense2_offset;
    float current_sense3_mult;
    float current_sense3_offset;
    std::uint8_t reserved1[72];
};
using CalibrationSettingsResponse = CalibrationSettingsRequest;

// The shared header defines a macro of the same name and undefines it at its end, so this
// definition starts fresh; it is dropped again below to keep it out of including files. A new
// field needs its own line here, and the size check beside it has to be updated too.
#define TARVEL_PIN(Record, Field, Offset) static_assert(offsetof(Record, Field) == (Offset))

static_assert(sizeof(GetMeasurementRequest) == 2);
TARVEL_PIN(GetMeasurementRequest, frame_number, 0);

static_assert(sizeof(StartAutocalibrationResponse) == 1);
TARVEL_PIN(StartAutocalibrationResponse, result, 0);

static_assert(sizeof(GetStatusResponse) == 56);
TARVEL_PIN(GetStatusResponse, status, 0);
TARVEL_PIN(GetStatusResponse, temp, 4);
TARVEL_PIN(GetStatusResponse, reserved, 6);

static_assert(sizeof(CheckMeasurementStatusResponse) == 16);
TARVEL_PIN(CheckMeasurementStatusResponse, ready_status, 0);
TARVEL_PIN(CheckMeasurementStatusResponse, reserved, 1);

static_assert(sizeof(GetMeasurementRawRequest) == 2);
TARVEL_PIN(GetMeasurementRawRequest, frame, 0);

static_assert(sizeof(GetMeasurementRawResponse) == 100);
TARVEL_PIN(GetMeasurementRawResponse, adc_high_code, 0);
TARVEL_PIN(GetMeasurementRawResponse, adc_low_code, 50);

static_assert(sizeof(GetDeviceRankResponse) == 132);
TARVEL_PIN(GetDeviceRankResponse, rank, 0);
TARVEL_PIN(GetDeviceRankResponse, reserved0, 4);

static_assert(sizeof(MeasurementSettingsRequest) == 48);
TARVEL_PIN(MeasurementSettingsRequest, sampling_rate, 0);
TARVEL_PIN(MeasurementSettingsRequest, probe_signal_frequency, 4);
TARVEL_PIN(MeasurementSettingsRequest, number_points, 8);
TARVEL_PIN(MeasurementSettingsRequest, number_charge_points, 12);
TARVEL_PIN(MeasurementSettingsRequest, max_voltage, 16);
TARVEL_PIN(MeasurementSettingsRequest, reserved0, 20);
TARVEL_PIN(MeasurementSettingsRequest, current_sensor_mode, 24);
TARVEL_PIN(MeasurementSettingsRequest, output_mode, 28);
TARVEL_PIN(MeasurementSettingsRequest, reserved1, 29);

static_assert(sizeof(CalibrationSettingsRequest) == 112);
TARVEL_PIN(CalibrationSettingsRequest, reserved0, 0);
TARVEL_PIN(CalibrationSettingsRequest, adc_mult, 8);
TARVEL_PIN(CalibrationSettingsRequest, adcv_offset, 12);
TARVEL_PIN(CalibrationSettingsRequest, current_sense1_mult, 16);
TARVEL_PIN(CalibrationSettingsRequest, current_sense1_offset, 20);
TARVEL_PIN(CalibrationSettingsRequest, current_sense2_mult, 24);
TARVEL_PIN(CalibrationSettingsRequest, current_sense2_offset, 28);
TARVEL_PIN(CalibrationSettingsRequest, current_sense3_mult, 32);
TARVEL_PIN(CalibrationSettingsRequest, current_sense3_offset, 36);
TARVEL_PIN(CalibrationSettingsRequest, reserved1, 40);

#undef TARVEL_PIN

}  // namespace tarvel::core::ravo10
