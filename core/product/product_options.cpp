/*
 * Maps a parameter to its document key and to its top-level node list.
 */
#include "core/product/product_options.h"

namespace tarvel::core {

const char* parameter_key(Parameter parameter) {
    switch (parameter) {
        case Parameter::frequency:
            return "frequency";
        case Parameter::voltage:
            return "voltage";
        case Parameter::sensitive:
            return "sensitive";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

const OptionNodes& Parameters::nodes(Parameter parameter) const {
    switch (parameter) {
        case Parameter::frequency:
            return frequency;
        case Parameter::voltage:
            return voltage;
        case Parameter::sensitive:
            // Leaves the switch for the final return, so the function returns a reference on every
            // path.
            break;
    }
    return sensitive;
}

}  // namespace tarvel::core
