#pragma once

// The simulated measurer with the Orla measurer's default settings.

#include "core/ivmeasurer/iv_measurer_virtual.h"

namespace tarvel::core {

class IVMeasurerVirtualOrla : public IVMeasurerVirtual {
  public:
    // Opens unless defer_open; every opening puts default_settings() into force.
    explicit IVMeasurerVirtualOrla(std::string url = {}, std::string name = {},
                                   bool defer_open = false,
                                   std::shared_ptr<MeasurerClock> clock = nullptr);

    // 12254 Hz sampling, 1000 ohms, 5 V, 100 Hz, no precharge.
    static MeasurementSettings default_settings();

  protected:
    MeasurementSettings opening_settings() const override { return default_settings(); }
};

}  // namespace tarvel::core
