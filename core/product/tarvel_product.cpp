/*
 * Translates between measurement settings and named options by walking a tree of option nodes
 * loaded from a JSON document. change_options() checks the document and fills the members, which
 * the other methods only read. The walks start at the frequency nodes, whose branches may also
 * settle voltage and resistance, and go on to the voltage and then the resistance top-level lists
 * while something is still undecided. Settings select nodes by value, option names select them by
 * name. Scale and noise come from the document's tables, or from the base class formulas where no
 * row fits.
 */
#include "core/product/tarvel_product.h"

#include "core/filemanager/json_file.h"
#include "core/filemanager/json_schema.h"
#include "core/log.h"
#include "core/number_format.h"
#include "core/product/options_document.h"
#include "core/program_dir.h"

namespace tarvel::core {
namespace {

// Whether a node's value is exactly the settings' value of its parameter.
bool matches(Parameter parameter, const MeasurementParameterOptionQuintor& node,
             const MeasurementSettings& settings) {
    // The length is tested before the elements are read, so a value of the wrong length matches
    // nothing. Frequency needs both of its numbers to agree.
    const OptionValue& value = node.value;
    switch (parameter) {
        case Parameter::frequency:
            return value.size() == 2 && value[0] == settings.probe_signal_frequency &&
                   value[1] == settings.sampling_rate;
        case Parameter::voltage:
            return value.size() == 1 && value[0] == settings.max_voltage;
        case Parameter::sensitive:
            return value.size() == 1 && value[0] == settings.internal_resistance;
    }
    return false;
}

const MeasurementParameterOptionQuintor* first_match(Parameter parameter, const OptionNodes& nodes,
                                                     const MeasurementSettings& settings) {
    for (const MeasurementParameterOptionQuintor& node : nodes) {
        if (matches(parameter, node, settings)) {
            return &node;
        }
    }
    return nullptr;
}

// A node's offer: its lists, then the offer of each list's child that matches the settings.
void add_offer(const MeasurementParameterOptionQuintor& node, const MeasurementSettings& settings,
               OfferedOptions& offered) {
    for (const auto& [parameter, children] : node.dependent_params) {
        // Assignment replaces a list that an earlier step offered for the same parameter, so the
        // list of the node visited last is the one that stays.
        offered[parameter] = children;
        if (const auto* child = first_match(parameter, children, settings)) {
            add_offer(*child, settings, offered);
        }
    }
}

// The keys are distinct parameters, so three entries mean that none is missing.
bool complete(const OfferedOptions& offered) {
    return offered.size() == std::size(ALL_PARAMETERS);
}

bool complete(const OptionNames& names) {
    return names.size() == std::size(ALL_PARAMETERS);
}

// Records the node's name, then follows the first child of each restricted parameter that equals
// the settings. Children are compared exactly even when the starting node was found within a
// tolerance. A parameter without a matching child gets no entry here, which leaves it to the
// caller's next top-level list.
void choose(Parameter parameter, const MeasurementParameterOptionQuintor& node,
            const MeasurementSettings& settings, OptionNames& names) {
    names[parameter] = node.name;
    for (const auto& [restricted, children] : node.dependent_params) {
        if (const auto* child = first_match(restricted, children, settings)) {
            choose(restricted, *child, settings, names);
        }
    }
}

// Only the first number of a value is compared, which suits the one-number voltage and resistance
// options. With several nodes in range, the earlier one wins.
const MeasurementParameterOptionQuintor* first_close(const OptionNodes& nodes, double value) {
    for (const MeasurementParameterOptionQuintor& node : nodes) {
        if (!node.value.empty() && is_close(node.value[0], value, ProductBase::PRECISION)) {
            return &node;
        }
    }
    return nullptr;
}

// Gives nullptr both when the choice has no entry for the parameter and when no node bears the
// chosen name.
const MeasurementParameterOptionQuintor* named(const OptionNodes& nodes, const OptionNames& options,
                                               Parameter parameter) {
    const auto it = options.find(parameter);
    if (it == options.end()) {
        return nullptr;
    }
    for (const MeasurementParameterOptionQuintor& node : nodes) {
        if (node.name == it->second) {
            return &node;
        }
    }
    return nullptr;
}

// The four values an options choice writes; -1 until an option supplies one.
struct ScratchSettings {
    double sampling_rate = -1;
    double internal_resistance = -1;
    double max_voltage = -1;
    double probe_signal_frequency = -1;

    // The exact comparison with -1 works because the fields hold either that literal or a value
    // copied from an option.
    bool complete() const {
        return sampling_rate != -1 && internal_resistance != -1 && max_voltage != -1 &&
               probe_signal_frequency != -1;
    }

    void copy_into(MeasurementSettings& settings) const {
        // The two rates are integers in the settings, so a fraction in the document is cut off:
        // 100.5 becomes 100.
        settings.sampling_rate = static_cast<int>(sampling_rate);
        settings.internal_resistance = internal_resistance;
        settings.max_voltage = max_voltage;
        settings.probe_signal_frequency = static_cast<int>(probe_signal_frequency);
    }
};

// Stores the node's numbers, then descends into one child per restricted parameter. Later writes
// replace earlier ones, so a deeper node overrides its ancestors.
void write(Parameter parameter, const MeasurementParameterOptionQuintor& node,
           const OptionNames& options, ScratchSettings& scratch) {
    const OptionValue& value = node.value;
    if (parameter == Parameter::frequency && value.size() == 2) {
        scratch.probe_signal_frequency = value[0];
        scratch.sampling_rate = value[1];
    } else if (parameter == Parameter::voltage && value.size() == 1) {
        scratch.max_voltage = value[0];
    } else if (parameter == Parameter::sensitive && value.size() == 1) {
        scratch.internal_resistance = value[0];
    }
    for (const auto& [restricted, children] : node.dependent_params) {
        const auto* child = named(children, options, restricted);
        // An unnamed or unknown choice falls back to the list's first node, so a frequency option
        // alone can bring in a voltage and a resistance. An empty list supplies nothing.
        if (child == nullptr && !children.empty()) {
            child = &children.front();
        }
        if (child != nullptr) {
            write(restricted, *child, options, scratch);
        }
    }
}

std::optional<double> first_close_key(const std::vector<std::pair<double, double>>& table,
                                      double value) {
    for (const auto& [key, border] : table) {
        if (is_close(key, value, ProductBase::PRECISION)) {
            return border;
        }
    }
    return std::nullopt;
}

// Keeps log texts short: 3.3 prints as "3.3", where std::to_string would give "3.300000".
std::string number(double value) {
    return format_shortest(value);
}

}  // namespace

TarvelProduct::TarvelProduct(const std::optional<Json>& document) {
    change_options(document);
}

QString TarvelProduct::default_document_path() {
    return runtime_path(QStringLiteral("core/product/quintor_default_options.json"));
}

QString TarvelProduct::schema_path() {
    return runtime_path(QStringLiteral("core/product/doc/quintor_schema.json"));
}

void TarvelProduct::change_options(const std::optional<Json>& document) {
    const Json read = document ? *document : read_json_file(default_document_path().toStdString());
    Json schema;
    // Only a failure to read the schema is reworded here. A failure to read the default document
    // happens above and keeps its own error.
    try {
        schema = read_json_file(schema_path().toStdString());
    } catch (const Error& e) {
        throw RuntimeError("Cannot read the JSON schema: " + e.message());
    }
    const std::string report = schema_violations(read, schema);
    if (!report.empty()) {
        throw InvalidJson("Validation error: " + report);
    }
    // Everything is built in locals first, because a reader may throw on the document's content.
    // The members are replaced only after all four parts exist, so tree, colours and tables always
    // come from the same document.
    Parameters parameters = read_options_tree(read.at("options"));
    PlotParameters plot = read_plot_parameters(read.at("plot_parameters"));
    // Both tables are optional: a missing key reads as null and yields an empty adjuster, which
    // leads to the base class formulas.
    Adjuster scale = read_adjuster(read.value("scale_adjuster", Json()));
    Adjuster noise = read_adjuster(read.value("noise_amplitude", Json()));
    parameters_ = std::move(parameters);
    plot_parameters_ = std::move(plot);
    scale_adjuster_ = std::move(scale);
    noise_adjuster_ = std::move(noise);
}

// Copies the top-level nodes without their dependent lists. Each parameter gets an entry, even if
// its list is empty.
std::map<Parameter, MeasurementParameter> TarvelProduct::get_parameters() const {
    std::map<Parameter, MeasurementParameter> result;
    for (Parameter parameter : ALL_PARAMETERS) {
        MeasurementParameter plain{parameter, {}};
        for (const MeasurementParameterOptionQuintor& node : parameters_.nodes(parameter)) {
            plain.options.push_back(node.option());
        }
        result.emplace(parameter, std::move(plain));
    }
    return result;
}

OfferedOptions TarvelProduct::get_available_options(const MeasurementSettings& settings) const {
    OfferedOptions offered;
    // All top-level frequencies are offered whatever the settings are, so an unknown frequency
    // still leaves a list to choose from.
    offered[Parameter::frequency] = parameters_.frequency;
    if (const auto* node = first_match(Parameter::frequency, parameters_.frequency, settings)) {
        add_offer(*node, settings, offered);
    }
    if (complete(offered)) {
        return offered;
    }
    for (Parameter parameter : {Parameter::voltage, Parameter::sensitive}) {
        const OptionNodes& nodes = parameters_.nodes(parameter);
        // Starts again from the top-level list, replacing one that the frequency branch may have
        // offered for this parameter.
        offered[parameter] = nodes;
        // Every matching node contributes here, not just the first, and a later one replaces lists
        // set by an earlier one.
        for (const MeasurementParameterOptionQuintor& node : nodes) {
            if (matches(parameter, node, settings)) {
                add_offer(node, settings, offered);
            }
        }
        if (complete(offered)) {
            break;
        }
    }
    return offered;
}

// Frequency must match exactly, while top-level voltage and resistance are matched within the
// tolerance. Each stage can name several parameters through its branch, hence the check for
// completeness after each of the first two.
OptionNames TarvelProduct::settings_to_options(const MeasurementSettings& settings) const {
    OptionNames names;
    if (const auto* node = first_match(Parameter::frequency, parameters_.frequency, settings)) {
        choose(Parameter::frequency, *node, settings, names);
    }
    if (complete(names)) {
        return names;
    }
    if (names.count(Parameter::frequency) == 0) {
        TARVEL_LOG_WARNING(QString::fromStdString("Unknown device frequency and sampling rate " +
                                                  std::to_string(settings.probe_signal_frequency) +
                                                  " " + std::to_string(settings.sampling_rate)));
    }
    if (const auto* node = first_close(parameters_.voltage, settings.max_voltage)) {
        choose(Parameter::voltage, *node, settings, names);
    }
    if (complete(names)) {
        return names;
    }
    // Tested on the names, not on the search above, because the frequency branch may already have
    // supplied the voltage.
    if (names.count(Parameter::voltage) == 0) {
        TARVEL_LOG_WARNING(
            QString::fromStdString("Unknown device max voltage " + number(settings.max_voltage)));
    }
    if (const auto* node = first_close(parameters_.sensitive, settings.internal_resistance)) {
        choose(Parameter::sensitive, *node, settings, names);
    }
    if (names.count(Parameter::sensitive) == 0) {
        TARVEL_LOG_WARNING(QString::fromStdString("Unknown device internal resistance " +
                                                  number(settings.internal_resistance)));
    }
    return names;
}

MeasurementSettings& TarvelProduct::options_to_settings(const OptionNames& options,
                                                        MeasurementSettings& settings) const {
    ScratchSettings scratch;
    for (Parameter parameter : ALL_PARAMETERS) {
        if (const auto* node = named(parameters_.nodes(parameter), options, parameter)) {
            write(parameter, *node, options, scratch);
        }
        // Stops once all four numbers are known, so a top-level voltage or resistance node does
        // not override what a frequency branch supplied. If the frequency node supplies only its
        // own two numbers, the loop goes on to voltage.
        if (scratch.complete()) {
            break;
        }
    }
    scratch.copy_into(settings);
    return settings;
}

std::pair<double, double> TarvelProduct::adjust_plot_borders(
    const MeasurementSettings& settings) const {
    static const std::vector<std::pair<double, double>> voltage_borders = {
        {1.2, 0.4}, {3.3, 1.0}, {5.0, 1.5}, {12.0, 4.0}};
    static const std::vector<std::pair<double, double>> current_borders = {
        {47500.0, 0.05}, {4750.0, 0.5}, {475, 5.0}};
    // A setting outside the tables gets a border of 0. For 12 V and 475 ohms the result is 4.0 V
    // and 5.0 mA.
    return {first_close_key(voltage_borders, settings.max_voltage).value_or(0),
            first_close_key(current_borders, settings.internal_resistance).value_or(0)};
}

std::pair<double, double> TarvelProduct::adjust_plot_scale(
    const MeasurementSettings& settings) const {
    // The argument of value_or() is evaluated even when a row is found; the explicit qualification
    // calls the base formula rather than this override again.
    return scale_adjuster_.adjust(settings).value_or(ProductBase::adjust_plot_scale(settings));
}

std::pair<double, double> TarvelProduct::adjust_noise_amplitude(
    const MeasurementSettings& settings) const {
    return noise_adjuster_.adjust(settings).value_or(ProductBase::adjust_noise_amplitude(settings));
}

}  // namespace tarvel::core
