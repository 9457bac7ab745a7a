#pragma once

// Conversion of the older Q30 instrument's board documents into DUZA board documents. Both
// work on a deep copy of the source and leave it as it is.

#include <string>

#include "core/elements/json_convertible.h"

namespace tarvel::core {

// The normal Q30 format. With force_reference, a pin that holds only a measured curve gets it
// as its reference. A missing required key is a KeyError naming it.
Json convert_q30(const Json& source, const std::string& version, bool force_reference);
// The alternative Q30 format: its top-level naming is aligned first, then as convert_q30.
Json convert_q30_2(const Json& source, const std::string& version, bool force_reference);

}  // namespace tarvel::core
