#pragma once

// What the RAVO10 and RAVO02 measurers share: the checks and conversions between
// MeasurementSettings and the device settings records, and the reading of a curve frame by
// frame with its post-processing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/elements/iv_curve.h"
#include "core/elements/measurement_settings.h"

namespace tarvel::core::ravo {

constexpr int FRAME_SIZE = 25;
constexpr int NORMAL_NUM_POINTS = 100;
constexpr int SMOOTHING_KERNEL_SIZE = 5;
// Curves of faster probe signals have too few points per period and are interpolated.
constexpr double INTERPOLATION_FREQUENCY = 20000.0;

// The values both families write into their settings record, checked in the devices' order:
// sampling rate, probe frequency (as the 32-bit record holds it), internal resistance.
struct DeviceSettingsValues {
    float sampling_rate;
    float probe_signal_frequency;
    std::uint32_t number_points;
    std::uint32_t number_charge_points;
    float max_voltage;
    int internal_resistance;  // 475, 4750 or 47500
};
DeviceSettingsValues device_settings_values(const MeasurementSettings& settings);

// Settings as the device holds them; precharge_delay absent below one whole second.
MeasurementSettings settings_from_device(float sampling_rate, float probe_signal_frequency,
                                         std::uint32_t number_charge_points, float max_voltage,
                                         double internal_resistance);

// Reads the frames of a number_points curve through read_frame(frame, voltages, currents),
// which appends the frame's 25 voltages (V) and currents (mA); keeps the first number_points,
// in amperes. Unless raw, interpolates curves above 20000 Hz to 100 points and smooths.
using FrameReader = std::function<void(std::uint16_t frame, std::vector<double>& voltages,
                                       std::vector<double>& currents)>;
IVCurve read_curve(std::uint32_t number_points, double probe_signal_frequency, bool raw,
                   const FrameReader& read_frame);

// Text bytes of an identity record: UTF-8, every NUL removed.
std::string identity_text(const unsigned char* bytes, std::size_t size);

// A real number as the device messages show it: the shortest form, "200000.0", "0.5".
std::string number_text(double value);

}  // namespace tarvel::core::ravo
