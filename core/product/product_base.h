#pragma once

// What every product of the instrument line answers: which options a choice of settings
// selects and back, the options offered with some settings, and the plot's scale, borders and
// noise amplitude for a setting.

#include <map>
#include <string>
#include <utility>

#include "core/elements/measurement_settings.h"
#include "core/product/product_options.h"

namespace tarvel::core {

// Parameter -> name of an option.
using OptionNames = std::map<Parameter, std::string>;

class ProductBase {
  public:
    virtual ~ProductBase() = default;

    static constexpr double PRECISION = 0.01;

    // The option of each parameter that the settings select; parameters without one are missing.
    virtual OptionNames settings_to_options(const MeasurementSettings& settings) const = 0;
    // Writes the values of the named options into the settings and returns them.
    virtual MeasurementSettings& options_to_settings(const OptionNames& options,
                                                     MeasurementSettings& settings) const = 0;
    // (voltage border in volts, current border in milliamperes).
    virtual std::pair<double, double> adjust_plot_borders(
        const MeasurementSettings& settings) const = 0;

    // Half-widths of the plot, volts and milliamperes: 20 % above the settings' maximum.
    virtual std::pair<double, double> adjust_plot_scale(const MeasurementSettings& settings) const;
    // Noise amplitudes, volts and amperes: a twentieth of the maximum.
    virtual std::pair<double, double> adjust_noise_amplitude(
        const MeasurementSettings& settings) const;
    // "#FF0000" for the reference curve, "#0000FF" for the test curve.
    virtual PlotParameters plot_parameters() const;
};

}  // namespace tarvel::core
