/*
 * Searches for measurement settings by trial: it starts from fixed frequency and resistance
 * options and the highest allowed voltage, measures, and lets the curve choose the next option of
 * each kind. The constructor copies the product's options into lists, and the search then works
 * with indices into them. create_settings() records the indices in use and next_indices() judges
 * the curve against them, so the first must come before the second. Each judged curve also adds
 * its fill ratio to a history, which steers the frequency of later steps. The measurer gets its
 * former settings back before the proposal is returned.
 */
#include "core/measurementmanager/searcher.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>

#include "core/errors.h"
#include "core/number_format.h"

namespace tarvel::core {
namespace {

std::string list_text(const std::vector<double>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (i == 0 ? "" : ", ") + format_shortest(values[i]);
    }
    return text + "]";
}

// An empty list gives 0/0, which is NaN; the comparisons in next_resistance() are then false and
// the index stays.
double mean_absolute(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0,
                           [](double sum, double value) { return sum + std::fabs(value); }) /
           static_cast<double>(values.size());
}

const std::vector<MeasurementParameterOption>& options_of(
    const std::map<Parameter, MeasurementParameter>& parameters, Parameter parameter) {
    const auto it = parameters.find(parameter);
    if (it == parameters.end()) {
        throw ValueError(std::string("The product has no ") + parameter_key(parameter) +
                         " options");
    }
    return it->second.options;
}

}  // namespace

std::string searcher_log_line(const std::string& level, const std::string& message) {
    const QString when =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
    return "[" + when.toStdString() + " " + level + "] [Searcher] " + message;
}

Searcher::Searcher(IVMeasurerBase& measurer,
                   const std::map<Parameter, MeasurementParameter>& parameters,
                   double voltage_limit, bool logging)
    : measurer_(measurer), voltage_limit_(voltage_limit), logging_(logging) {
    for (const auto& option : options_of(parameters, Parameter::frequency)) {
        // A frequency option carries its sampling rate as the second value. Both lists grow
        // together, so one index selects a matching pair.
        if (option.value.size() != 2) {
            throw ValueError("Frequency option " + option.name + " has no sampling rate");
        }
        frequencies_.push_back(option.value[0]);
        sampling_rates_.push_back(option.value[1]);
    }
    for (const auto& option : options_of(parameters, Parameter::sensitive)) {
        resistances_.push_back(option.value.at(0));
    }
    for (const auto& option : options_of(parameters, Parameter::voltage)) {
        voltages_.push_back(option.value.at(0));
    }
    // The walk to the highest allowed voltage and the next larger one takes them in order.
    if (std::adjacent_find(voltages_.begin(), voltages_.end(), std::greater_equal<double>()) !=
        voltages_.end()) {
        throw ValueError("The voltage options of the product must be in ascending order, not " +
                         list_text(voltages_) + " V");
    }
    // The start indices 4 and 1 must exist, hence at least five and two entries; the search uses
    // them without a further check.
    if (frequencies_.size() <= START_FREQUENCY_INDEX ||
        resistances_.size() <= START_RESISTANCE_INDEX || voltages_.empty()) {
        throw ValueError(
            "The search needs at least five frequency, two sensitivity and one voltage options");
    }
    log_info("Available frequency values: " + list_text(frequencies_));
    log_info("Available sampling rate values: " + list_text(sampling_rates_));
    log_info("Available internal resistance values: " + list_text(resistances_));
    log_info("Available max voltage values: " + list_text(voltages_));
}

void Searcher::log_info(const std::string& message) const {
    if (logging_) {
        std::fprintf(stderr, "%s\n", searcher_log_line("INFO", message).c_str());
    }
}

std::optional<int> Searcher::start_voltage_index() const {
    for (std::size_t i = 0; i < voltages_.size(); ++i) {
        // Relies on the ascending order checked in the constructor: the first option above the
        // limit ends the allowed ones. With 3, 5 and 12 V and a limit of 10, index 2 is too high
        // and 1 is returned.
        if (voltages_[i] > voltage_limit_) {
            return i == 0 ? std::nullopt : std::optional<int>(static_cast<int>(i) - 1);
        }
    }
    return static_cast<int>(voltages_.size()) - 1;
}

MeasurementSettings Searcher::create_settings(const Indices& indices) {
    // Remembered because next_indices() needs the voltage and resistance under which the curve was
    // taken.
    current_ = indices;
    return MeasurementSettings(sampling_rates_[indices.frequency], resistances_[indices.resistance],
                               voltages_[indices.voltage], frequencies_[indices.frequency]);
}

MeasurementSettings Searcher::search_optimal_settings() {
    const MeasurementSettings remembered = measurer_.get_settings();
    const std::optional<int> voltage = start_voltage_index();
    // Returns before anything was set, so there is nothing to restore.
    if (!voltage) {
        return remembered;
    }
    Indices indices{START_FREQUENCY_INDEX, START_RESISTANCE_INDEX, *voltage};
    try {
        for (int iteration = 0; iteration < ITERATIONS; ++iteration) {
            log_info("Iteration #" + std::to_string(iteration));
            const MeasurementSettings settings = create_settings(indices);
            log_info("Settings installed: " + settings.to_json().dump());
            measurer_.set_settings(settings);
            // These indices take effect in the next round. Those from the last round become the
            // proposal without being measured themselves.
            indices = next_indices(measurer_.measure_iv_curve());
        }
    } catch (...) {
        // The error is what the caller needs; a failing restore must not hide it.
        try {
            measurer_.set_settings(remembered);
        } catch (const std::exception& e) {
            std::fprintf(
                stderr, "%s\n",
                searcher_log_line("ERROR", std::string("Settings not restored: ") + e.what())
                    .c_str());
        }
        // Raises the measurement's error again, as the inner handler has already finished with its
        // own.
        throw;
    }
    measurer_.set_settings(remembered);
    const MeasurementSettings optimal = create_settings(indices);
    log_info("Optimal settings: " + optimal.to_json().dump());
    return optimal;
}

Searcher::Indices Searcher::next_indices(const IVCurve& curve) {
    if (!current_) {
        throw ValueError("No settings were created yet");
    }
    const double voltage = voltages_[current_->voltage];
    // The current that the full voltage drives through the internal resistance, used as full
    // scale: 12 V over 1000 ohms gives 0.012 A. The three choices below read the same current_,
    // which none of them changes.
    const double current = voltage / resistances_[current_->resistance];
    const int resistance = next_resistance(curve, voltage, current);
    const int next_v = next_voltage(curve);
    const int frequency = next_frequency(curve, voltage, current);
    return {frequency, resistance, next_v};
}

int Searcher::next_resistance(const IVCurve& curve, double voltage, double current) const {
    const int index = current_->resistance;
    const double k_i = mean_absolute(curve.currents) / current;
    const double k_u = mean_absolute(curve.voltages) / voltage;
    // A small current moves to the next resistance option, a small voltage to the previous one. At
    // 0.012 A full scale, a mean of 0.0012 A gives 0.1, below 0.15, so the index goes up. The
    // current is tested first and wins when both are small, unless the last option is already in
    // use.
    if (k_i < 0.15 && index + 1 < static_cast<int>(resistances_.size())) {
        return index + 1;
    }
    if (k_u < 0.15 && index > 0) {
        return index - 1;
    }
    return index;
}

int Searcher::next_voltage(const IVCurve& curve) const {
    double largest = 0;
    for (double v : curve.voltages) {
        largest = std::max(largest, std::fabs(v));
    }
    for (std::size_t i = 0; i < voltages_.size(); ++i) {
        // Picks the lowest option strictly above the measured peak. With 3, 5 and 12 V, a limit of
        // 12 and a peak of 4.2 V, that is 5 V. A peak that no allowed option exceeds keeps the
        // present voltage.
        if (voltages_[i] > largest && voltages_[i] <= voltage_limit_) {
            return static_cast<int>(i);
        }
    }
    return current_->voltage;
}

int Searcher::next_frequency(const IVCurve& curve, double voltage, double current) {
    const int index = current_->frequency;
    // The bounding rectangle is 2 * voltage wide and 2 * current high, hence the 4. An ellipse
    // that reaches all four sides gives pi / 4, about 0.785, and a curve that retraces itself
    // gives 0.
    fill_ratios_.push_back(std::fabs(loop_area(curve)) / (4 * voltage * current));
    const double ratio = fill_ratios_.back();
    if (!maximize_square) {
        return ratio < 0.005 && index > 0 ? index - 1 : index;
    }
    // The first ratio has no predecessor to compare with, so only a nearly closed loop moves the
    // frequency, by two options: from index 4 to 2.
    if (fill_ratios_.size() == 1) {
        return ratio < 0.003 && index > 1 ? index - 2 : index;
    }
    // Compares with the ratio before this one. From 0.002 to 0.0025 the growth is 1.25 and the
    // index goes down by one; from 0.002 to 0.001 it is 0.5 and the index goes up by two, if the
    // list reaches that far. Growth from 1 to 1.2 changes nothing.
    const double growth = ratio / fill_ratios_[fill_ratios_.size() - 2];
    if (growth > 1.2 && index > 0) {
        return index - 1;
    }
    if (growth < 1 && index < static_cast<int>(frequencies_.size()) - 2) {
        return index + 2;
    }
    return index;
}

double Searcher::loop_area(const IVCurve& curve) {
    const std::size_t n = curve.voltages.size();
    double area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The remainder closes the loop by leading the last point back to the first. The sign
        // depends on the direction of travel, which is why next_frequency() takes the absolute
        // value: the corners (-1, -1), (1, -1), (1, 1), (-1, 1) sum to -2 + 0 - 2 + 0 = -4 for a
        // square of area 4.
        area += (curve.voltages[(i + 1) % n] - curve.voltages[i]) * curve.currents[i];
    }
    return area;
}

}  // namespace tarvel::core
