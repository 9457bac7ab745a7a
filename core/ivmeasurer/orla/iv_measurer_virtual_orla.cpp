/*
 * Builds the simulated measurer closed, then opens it with the settings the Orla measurer starts
 * from.
 */
#include "core/ivmeasurer/orla/iv_measurer_virtual_orla.h"

#include "core/ivmeasurer/orla/iv_measurer_orla.h"

namespace tarvel::core {

IVMeasurerVirtualOrla::IVMeasurerVirtualOrla(std::string url, std::string name, bool defer_open,
                                             std::shared_ptr<MeasurerClock> clock)
    : IVMeasurerVirtual(ConstructClosed{}, std::move(url), std::move(name), std::move(clock)) {
    // Opened here rather than in the base constructor, where a virtual call would not yet reach
    // this class's opening_settings().
    if (!defer_open) {
        open_device();
    }
}

MeasurementSettings IVMeasurerVirtualOrla::default_settings() {
    return IVMeasurerOrla::default_settings();
}

}  // namespace tarvel::core
