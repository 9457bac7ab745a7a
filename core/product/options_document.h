#pragma once

// The parts of a product's options document (already checked against its schema): the options
// tree, the plot colours and the adjuster rows.

#include "core/elements/json_convertible.h"
#include "core/product/adjuster.h"
#include "core/product/product_options.h"

namespace tarvel::core {

// From "options": the top-level nodes of each parameter, empty lists for missing ones.
Parameters read_options_tree(const Json& options);
PlotParameters read_plot_parameters(const Json& plot_parameters);
// A list of rows, or an empty table when `rows` is null.
Adjuster read_adjuster(const Json& rows);

}  // namespace tarvel::core
