/*
 * Turns a parsed options document into the option tree, the plot colours and the adjuster tables.
 * Nodes are read recursively, each carrying the lists of the parameters it restricts.
 */
#include "core/product/options_document.h"

namespace tarvel::core {
namespace {

// A bare number becomes a list of one, so 5.0 gives {5.0}, while a pair stays a list of two. The
// matching code relies on these lengths.
OptionValue read_value(const Json& value) {
    if (value.is_array()) {
        return value.get<std::vector<double>>();
    }
    return {value.get<double>()};
}

OptionNodes read_nodes(const Json& list) {
    OptionNodes nodes;
    for (const Json& object : list) {
        MeasurementParameterOptionQuintor node;
        node.name = object.at("name").get<std::string>();
        node.value = read_value(object.at("value"));
        node.label_ru = object.at("label_ru").get<std::string>();
        node.label_en = object.at("label_en").get<std::string>();
        // Child lists sit beside the name and labels, under the parameters' own keys. An absent
        // key leaves no map entry, and the recursion ends at a node without such keys.
        for (Parameter parameter : ALL_PARAMETERS) {
            if (const auto it = object.find(parameter_key(parameter)); it != object.end()) {
                node.dependent_params[parameter] = read_nodes(*it);
            }
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

OptionNodes read_list(const Json& options, Parameter parameter) {
    const auto it = options.find(parameter_key(parameter));
    return it == options.end() ? OptionNodes{} : read_nodes(*it);
}

}  // namespace

Parameters read_options_tree(const Json& options) {
    Parameters tree;
    tree.frequency = read_list(options, Parameter::frequency);
    tree.voltage = read_list(options, Parameter::voltage);
    tree.sensitive = read_list(options, Parameter::sensitive);
    return tree;
}

PlotParameters read_plot_parameters(const Json& plot_parameters) {
    return {plot_parameters.at("ref_color").get<std::string>(),
            plot_parameters.at("test_color").get<std::string>()};
}

Adjuster read_adjuster(const Json& rows) {
    std::vector<Adjuster::Row> table;
    // Anything but an array gives an empty table, in which adjust() finds no row.
    if (rows.is_array()) {
        for (const Json& row : rows) {
            table.push_back({row.at("voltage").get<double>(), row.at("sensitive").get<double>(),
                             row.at("horizontal").get<double>(), row.at("vertical").get<double>()});
        }
    }
    return Adjuster(std::move(table));
}

}  // namespace tarvel::core
