#pragma once

// A table of (voltage, internal resistance) -> (horizontal, vertical) rows, such as the plot
// scale or the noise amplitude of each setting.

#include <optional>
#include <utility>
#include <vector>

#include "core/elements/measurement_settings.h"

namespace tarvel::core {

// A reference value a and a settings value b are close when |a - b| <= precision + 1e-5 |b|.
bool is_close(double reference, double value, double precision);

class Adjuster {
  public:
    struct Row {
        double voltage;
        double sensitive;  // internal resistance, ohms
        double horizontal;
        double vertical;
    };

    explicit Adjuster(std::vector<Row> rows = {}) : rows_(std::move(rows)) {}

    // The first row close to the settings' maximal voltage and internal resistance.
    std::optional<std::pair<double, double>> adjust(const MeasurementSettings& settings) const;

    const std::vector<Row>& rows() const { return rows_; }
    static constexpr double PRECISION = 0.01;

  private:
    std::vector<Row> rows_;
};

}  // namespace tarvel::core
