#pragma once

// The validator's adapter for the JSON library, over the ordered JSON type the program parses
// into, so that a document is validated where it lies instead of in a converted copy (which
// cost more time and memory than the validation). The adapter is written for the library's
// unordered type by name; it is compiled here with that name standing for the ordered type.
// Include this header, never the adapter's own, so that the program holds one definition.

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <valijson/exceptions.hpp>
#include <valijson/internal/adapter.hpp>
#include <valijson/internal/basic_adapter.hpp>
#include <valijson/internal/frozen_value.hpp>

#define json ordered_json
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#undef json
