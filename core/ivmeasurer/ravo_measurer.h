#pragma once

// What the RAVO10 and RAVO02 measurers share: the checks and conversions between
// MeasurementSettings and the device settings records, the reading of a curve frame by frame
// with its post-processing, the identity, and RavoMeasurer, the measurer logic that is the same
// over either family's device handle.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/elements/iv_curve.h"
#include "core/elements/measurement_settings.h"
#include "core/ivmeasurer/iv_measurer_base.h"
#include "core/ivmeasurer/open_device_safe.h"

namespace tarvel::core::ravo {

constexpr int FRAME_SIZE = 25;
// Frames are numbered with 16 bits.
constexpr std::uint32_t MAX_CURVE_POINTS = (std::uint32_t{UINT16_MAX} + 1) * FRAME_SIZE;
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
// A family's current-sense codes of the three internal resistances.
struct SenseModes {
    std::uint32_t ohm_475;
    std::uint32_t ohm_4750;
    std::uint32_t ohm_47500;
    // `field` names the record field in the error.
    const char* field;

    // The code of a resistance device_settings_values() accepted (475, 4750 or 47500).
    std::uint32_t mode_of(int internal_resistance) const;
    // The resistance of a code; ValueError "Got unexpected <field> from RAVO device: <code>."
    // for any other code.
    double resistance_of(std::uint32_t mode) const;
};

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

// Text bytes of an identity record for display: UTF-8, every NUL removed. The compatibility
// check decodes the controller name its own way (controller_name_of).
std::string identity_text(const unsigned char* bytes, std::size_t size);

// The identity of either family's GetIdentityInformationResponse (the same fields); the rank
// comes from the caller, as only the RAVO10 has a rank command.
template <typename IdentityRecord>
IVMeasurerIdentityInformation identity_of(const IdentityRecord& identity, int rank) {
    IVMeasurerIdentityInformation info;
    info.manufacturer = identity_text(identity.manufacturer, sizeof identity.manufacturer);
    info.device_name = identity_text(identity.controller_name, sizeof identity.controller_name);
    info.device_class = identity_text(identity.product_name, sizeof identity.product_name);
    info.hardware_version = {identity.hardware_major, identity.hardware_minor,
                             identity.hardware_bugfix};
    info.firmware_version = {identity.firmware_major, identity.firmware_minor,
                             identity.firmware_bugfix};
    info.name = info.device_name;
    info.rank = rank;
    return info;
}

// The measurer over one family's RavoDeviceHandle: the handle kept for the measurer's whole
// life (opened and closed many times), the safe opening at construction, opening with the
// default settings, reconnect, triggering, closing and the curve read frame by frame. The
// family's measurer adds its settings record, readiness, calibration and identity.
template <typename Handle>
class RavoMeasurer : public IVMeasurerBase {
  public:
    static constexpr int FRAME_SIZE = ravo::FRAME_SIZE;
    static constexpr int NORMAL_NUM_POINTS = ravo::NORMAL_NUM_POINTS;
    static constexpr int SMOOTHING_KERNEL_SIZE = ravo::SMOOTHING_KERNEL_SIZE;

    void open_device() override;
    bool reconnect() override;
    void trigger_measurement() override;
    void close_device() noexcept override;
    // By the settings this measurer last wrote; absent before the first write.
    std::optional<double> expected_ready_seconds() const override { return expected_ready_; }

    using IVMeasurerBase::get_last_iv_curve;
    // raw: the curve as the device gives it, without interpolation and smoothing; cached too.
    IVCurve get_last_iv_curve(bool raw);

    const std::string& config() const { return config_; }

  protected:
    // Runs the safe opening on a handle of its own, closed as soon as the check returns; the
    // measurer's handle stays closed. The family's constructor opens it unless deferred, once
    // its set_settings exists.
    RavoMeasurer(std::string url, std::string name, std::string config,
                 MeasurementSettings default_settings, LogSink log_sink, bool force_open);

    // The last curve of a number_points curve through the handle's get_measurement, raw or
    // post-processed as get_last_iv_curve asked.
    IVCurve read_device_curve(std::uint32_t number_points, double probe_signal_frequency);
    // Keeps the timing of the settings record just written, as the device holds it.
    void note_settings_written(float sampling_rate, float probe_signal_frequency,
                               std::uint32_t number_charge_points);

    Handle handle_;

  private:
    std::string config_;
    MeasurementSettings default_settings_;
    bool raw_ = false;
    std::optional<double> expected_ready_;
};

}  // namespace tarvel::core::ravo
