#pragma once

// The measurer of the RAVO10 hardware IV measurer: settings into the device record and back,
// measurements started and polled, curves read frame by frame and post-processed. Construction
// runs the safe opening against the compatibility file. It owns one device handle for its whole
// life, opened and closed many times; a runtime or OS error of a device operation closes it.

#include <optional>
#include <string>

#include "core/ivmeasurer/ravo10/ravo10_device_handle.h"
#include "core/ivmeasurer/ravo_measurer.h"
#include "core/ivmeasurer/safe_open_errors.h"

namespace tarvel::core {

extern template class ravo::RavoMeasurer<ravo10::RavoDeviceHandle>;

class IVMeasurerRAVO10 : public ravo::RavoMeasurer<ravo10::RavoDeviceHandle> {
  public:
    // 10000 Hz, 4750 Ohm, 5 V, 100 Hz, no precharge.
    static MeasurementSettings default_settings();

    // config: path of the compatibility file. The safe-opening errors (BadFirmwareVersion
    // among them) and a missing library file leave the construction.
    explicit IVMeasurerRAVO10(std::string url = {}, std::string name = {}, std::string config = {},
                              bool defer_open = false, bool force_open = false);

    std::optional<int> calibrate() override;
    IVMeasurerIdentityInformation get_identity_information() override;
    MeasurementSettings get_settings() override;
    bool measurement_is_ready() override;
    void set_settings(const MeasurementSettings& settings) override;

    // The settings written into the device's current record (reserved fields kept); the three
    // settings errors are ValueErrors.
    static ravo10::MeasurementSettingsRequest device_record(
        const MeasurementSettings& settings, const ravo10::MeasurementSettingsResponse& current);
    // The settings of a device record; ValueError for an unexpected current sensor mode.
    static MeasurementSettings settings_of(const ravo10::MeasurementSettingsResponse& record);

  protected:
    IVCurve read_last_iv_curve() override;
};

}  // namespace tarvel::core
