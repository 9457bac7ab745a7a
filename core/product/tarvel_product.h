#pragma once

// The product of this instrument line, read from an options document (JSON) checked against
// the schema core/product/doc/quintor_schema.json of the run tree. Without a document it reads
// core/product/quintor_default_options.json, the options of the operator's modes.

#include <QString>
#include <optional>

#include "core/elements/json_convertible.h"
#include "core/errors.h"
#include "core/product/adjuster.h"
#include "core/product/product_base.h"

namespace tarvel::core {

// An options document that fails its schema.
TARVEL_DERIVED_ERROR(InvalidJson, ValueError);

// Parameter -> option nodes.
using OfferedOptions = std::map<Parameter, OptionNodes>;

class TarvelProduct : public ProductBase {
  public:
    // InvalidJson "Validation error: " with the validator's report for a document that fails
    // the schema; a document or schema file that cannot be read is an error of its own.
    explicit TarvelProduct(const std::optional<Json>& document = std::nullopt);

    // Rebuilds everything from the document (the default one when absent); on any failure the
    // product keeps what it had.
    void change_options(const std::optional<Json>& document = std::nullopt);

    static QString default_document_path();
    static QString schema_path();

    // The plain top-level options of each parameter, in order.
    std::map<Parameter, MeasurementParameter> get_parameters() const;
    OfferedOptions get_available_options(const MeasurementSettings& settings) const;

    OptionNames settings_to_options(const MeasurementSettings& settings) const override;
    MeasurementSettings& options_to_settings(const OptionNames& options,
                                             MeasurementSettings& settings) const override;
    std::pair<double, double> adjust_plot_borders(
        const MeasurementSettings& settings) const override;
    std::pair<double, double> adjust_plot_scale(const MeasurementSettings& settings) const override;
    std::pair<double, double> adjust_noise_amplitude(
        const MeasurementSettings& settings) const override;
    PlotParameters plot_parameters() const override { return plot_parameters_; }

    const Parameters& parameters() const { return parameters_; }

  private:
    Parameters parameters_;
    PlotParameters plot_parameters_;
    Adjuster scale_adjuster_;
    Adjuster noise_adjuster_;
};

}  // namespace tarvel::core
