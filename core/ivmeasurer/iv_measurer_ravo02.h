#pragma once

// The measurer of the earlier RAVO02 model: the RAVO10 measurer's behaviour over the RAVO02
// library's commands and settings record, with 475 Ohm as its default range and two lamps.
// Nothing in the application constructs it.

#include <optional>
#include <string>

#include "core/ivmeasurer/ravo02/ravo02_device_handle.h"
#include "core/ivmeasurer/ravo_measurer.h"
#include "core/ivmeasurer/safe_open_errors.h"

namespace tarvel::core {

extern template class ravo::RavoMeasurer<ravo02::RavoDeviceHandle>;

class IVMeasurerRAVO02 : public ravo::RavoMeasurer<ravo02::RavoDeviceHandle> {
  public:
    // 10000 Hz, 475 Ohm, 5 V, 100 Hz, no precharge.
    static MeasurementSettings default_settings();

    // config: path of a compatibility file describing RAVO02 devices and library versions.
    explicit IVMeasurerRAVO02(std::string url = {}, std::string name = {}, std::string config = {},
                              bool defer_open = false, bool force_open = false);

    std::optional<int> calibrate() override;
    IVMeasurerIdentityInformation get_identity_information() override;
    MeasurementSettings get_settings() override;
    bool measurement_is_ready() override;
    void set_settings(const MeasurementSettings& settings) override;

    void control_main_light(bool enable);
    void control_head_light(bool enable);

    // The whole flags word is replaced; max_current and reserved are kept.
    static ravo02::MeasureSettingsRequest device_record(
        const MeasurementSettings& settings, const ravo02::MeasureSettingsResponse& current);
    // ValueError for a flags word outside the three ranges.
    static MeasurementSettings settings_of(const ravo02::MeasureSettingsResponse& record);

  protected:
    IVCurve read_last_iv_curve() override;
};

}  // namespace tarvel::core
