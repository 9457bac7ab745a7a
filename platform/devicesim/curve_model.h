#pragma once

// The curve a simulated device measures: a sinusoidal probe signal through the internal
// resistance into the component under the probe, sampled at the sampling rate.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/devicesim/device_table.h"

namespace tarvel::platform::devicesim {

// A device's settings in its own terms; internal_resistance 0 means the isolated mode.
struct Probe {
    double sampling_rate = 10000.0;
    double probe_frequency = 100.0;
    std::uint32_t number_points = 100;
    std::uint32_t number_charge_points = 0;
    double max_voltage = 5.0;
    double internal_resistance = 4750.0;
};

// Points per frame of a device's curve.
constexpr std::size_t FRAME_SIZE = 25;

struct CurvePoint {
    float voltage;     // volts
    float current_ma;  // milliamperes
};

// Why a device refuses the probe settings (positive rates, 10 to 1000 points per curve), or
// nullptr when it takes them.
const char* probe_fault(const Probe& probe);

// A value as a raw 16-bit converter code, 0 to 65535 for -full_scale to +full_scale.
std::uint16_t adc_code(double value, double full_scale);

// number_points points in time order; seed makes the noise repeatable.
std::vector<CurvePoint> measure_curve(const Component& component, const Probe& probe,
                                      std::uint64_t seed);

// One measurement: ready after two probe periods plus the precharge, as the device table's
// readiness rules allow.
class MeasurementRun {
  public:
    void start(const Probe& probe);
    bool started() const { return started_; }
    // One status poll.
    bool poll(const Readiness& readiness);
    // The curve of the last run, measured once; before any run, of the given settings.
    const std::vector<CurvePoint>& curve(const Component& component, const Probe& current,
                                         std::uint32_t serial_number);

  private:
    using Clock = std::chrono::steady_clock;
    bool started_ = false;
    Clock::time_point start_{};
    Probe probe_;
    std::uint64_t count_ = 0;
    std::uint64_t polls_ = 0;
    bool measured_ = false;
    std::vector<CurvePoint> curve_;
};

}  // namespace tarvel::platform::devicesim
