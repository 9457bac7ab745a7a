#pragma once

// The JSON text of documents the program stores: one space of indent per level, one key or
// item a line, every character beyond ASCII escaped, reals in their shortest round-trip form
// with a point or an exponent ("100.0", "1e-05"). The same text as the JSON library's
// dump(1, ' ', true), written several times faster.

#include <string>

#include "core/elements/json_convertible.h"
#include "core/errors.h"

namespace tarvel::core {

// A real that is not finite: JSON has no text for it.
TARVEL_DERIVED_ERROR(NotFiniteNumberError, ValueError);

// Appends the text of value to out. A real that is not finite is a NotFiniteNumberError, a
// text that is not UTF-8 a ValueError; out is then left incomplete.
void append_json_text(const Json& value, std::string& out);

}  // namespace tarvel::core
