#pragma once

// Proposes the settings under which the curve of the component under the probe tells most,
// such as an open ellipse for a capacitor: two measurements with settings of its own, each
// judged by how much of its bounding rectangle the loop fills and how large its currents and
// voltages are, then moves along the product's option lists. The measurer's settings are put
// back afterwards, also when a measurement fails.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/elements/iv_curve.h"
#include "core/elements/measurement_settings.h"
#include "core/ivmeasurer/iv_measurer_base.h"
#include "core/product/product_options.h"

namespace tarvel::core {

class Searcher {
  public:
    static constexpr int ITERATIONS = 2;
    static constexpr int START_FREQUENCY_INDEX = 4;
    static constexpr int START_RESISTANCE_INDEX = 1;

    struct Indices {
        int frequency;
        int resistance;
        int voltage;

        bool operator==(const Indices& other) const {
            return frequency == other.frequency && resistance == other.resistance &&
                   voltage == other.voltage;
        }
    };

    // parameters: the product's get_parameters(); at least five frequency and two sensitivity
    // options (ValueError otherwise). With logging on, the searcher logs at information level,
    // otherwise only errors.
    Searcher(IVMeasurerBase& measurer, const std::map<Parameter, MeasurementParameter>& parameters,
             double voltage_limit = 12, bool logging = false);

    // The proposed settings (no precharge), or the measurer's own when no voltage option is
    // within the limit. Blocks for two measurements. A failing measurer ends the search: its
    // settings are put back and the error is raised again.
    MeasurementSettings search_optimal_settings();

    // The indices of the next settings from the curve measured with the current indices; adds
    // the curve's fill ratio to the history.
    Indices next_indices(const IVCurve& curve);
    // The settings of the indices; they become the current indices.
    MeasurementSettings create_settings(const Indices& indices);

    // The closed loop's area: sum of (x[i+1] - x[i]) * y[i], the point after the last being
    // the first (x voltage, y current).
    static double loop_area(const IVCurve& curve);

    const std::vector<double>& fill_ratios() const { return fill_ratios_; }
    const std::optional<Indices>& current_indices() const { return current_; }
    // The highest allowed voltage's index, absent when even the first is above the limit.
    std::optional<int> start_voltage_index() const;

    bool maximize_square = true;

  private:
    void log_info(const std::string& message) const;
    int next_resistance(const IVCurve& curve, double voltage, double current) const;
    int next_voltage(const IVCurve& curve) const;
    int next_frequency(const IVCurve& curve, double voltage, double current);

    IVMeasurerBase& measurer_;
    std::vector<double> frequencies_;
    std::vector<double> sampling_rates_;
    std::vector<double> resistances_;
    std::vector<double> voltages_;
    std::optional<Indices> current_;
    std::vector<double> fill_ratios_;
    double voltage_limit_;
    bool logging_;
};

// One line of the searcher's log: "[2024-03-01 14:05:09,042 INFO] [Searcher] message".
std::string searcher_log_line(const std::string& level, const std::string& message);

}  // namespace tarvel::core
