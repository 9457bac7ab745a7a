/*
 * Computes default plot figures from maximal voltage and internal resistance by Ohm's law.
 */
#include "core/product/product_base.h"

namespace tarvel::core {

std::pair<double, double> ProductBase::adjust_plot_scale(
    const MeasurementSettings& settings) const {
    // The factor 1200 is 1.2 times 1000 for milliamperes: 12 V and 475 ohms give 14.4 V and about
    // 30.3 mA.
    return {1.2 * settings.max_voltage, 1200 * settings.max_voltage / settings.internal_resistance};
}

std::pair<double, double> ProductBase::adjust_noise_amplitude(
    const MeasurementSettings& settings) const {
    return {settings.max_voltage / 20, settings.max_voltage / 20 / settings.internal_resistance};
}

PlotParameters ProductBase::plot_parameters() const {
    return {"#FF0000", "#0000FF"};
}

}  // namespace tarvel::core
