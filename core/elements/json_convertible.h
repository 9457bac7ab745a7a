#pragma once

// The JSON contract of every board-model record: a static create_from_json(object) that builds
// the record, and to_json() that gives its object with keys in record order. Absent fields are
// left out; a key whose value is null reads as absent.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/elements/json_view.h"

namespace tarvel::core {

class JsonConvertible {
  public:
    // Deletes, in place, every key whose value is null (absent) and returns the same object.
    // A to_json returns its local object by name after this call: returning the call's result
    // would copy the whole object.
    static Json& remove_unused(Json& object);
};

// Reading helpers shared by the records. A missing required key is a KeyError naming the key;
// a value of the wrong JSON type is a TypeError naming the key.
JsonView json_required(const JsonView& object, const char* key);
const Json& json_required(const Json& object, const char* key);
// Empty (null) when the key is missing or its value is null.
std::optional<JsonView> json_optional(const JsonView& object, const char* key);
const Json* json_optional(const Json& object, const char* key);
double json_number(const JsonView& value, const char* key);
bool json_bool(const JsonView& value, const char* key);
std::string json_string(const JsonView& value, const char* key);
std::vector<double> json_number_array(const JsonView& value, const char* key);

// An empty object with room for that many keys: the ordered object type copies its values
// (it cannot move them) each time it grows, which made writing a plan copy every curve.
Json json_object_for(std::size_t keys);

// Sets object[key] to the value, or to null when absent (remove_unused drops it later).
template <typename T>
void json_set_optional(Json& object, const char* key, const std::optional<T>& value) {
    object[key] = value ? Json(*value) : Json(nullptr);
}

}  // namespace tarvel::core
