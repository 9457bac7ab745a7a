#pragma once

// The one JSON reader of the program for text from outside (board files, measurer settings
// files, curve files): nesting is bounded before any value is built, so no input can exhaust
// the stack, and every failure is a ValueError.

#include <cstddef>
#include <string>

#include "core/elements/json_convertible.h"
#include "core/elements/json_document.h"

namespace tarvel::core {

// Parses the text. Invalid JSON, a number out of range or nesting deeper than MAX_JSON_DEPTH
// is a ValueError "<failure_prefix>: <what is wrong>". Duplicate keys keep the last value.
// Parsed whole by JsonDocument first; what that refuses is read again by parse_json_tree.
Json parse_json_text(const char* begin, const char* end, const std::string& failure_prefix);

// The same, by the JSON library's event parser alone: slower, and the reference for values and
// failure texts.
Json parse_json_tree(const char* begin, const char* end, const std::string& failure_prefix);

}  // namespace tarvel::core
