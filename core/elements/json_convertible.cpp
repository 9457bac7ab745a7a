/*
 * Gives the records checked access to JSON: the lookups settle whether a key is there, and the
 * value readers test the type before they convert. The type tests matter because JsonView's own
 * accessors do not check a document element. The overloads taking a Json wrap it in a view and
 * share the same lookup.
 */
#include "core/elements/json_convertible.h"

#include "core/errors.h"

namespace tarvel::core {

// Looks at the top level only; nulls inside nested values stay.
Json& JsonConvertible::remove_unused(Json& object) {
    for (auto it = object.begin(); it != object.end();) {
        if (it->is_null()) {
            // erase returns the position of the next key, so the loop must not advance here or it
            // would skip one.
            it = object.erase(it);
        } else {
            ++it;
        }
    }
    return object;
}

Json json_object_for(std::size_t keys) {
    Json object = Json::object();
    object.get_ptr<Json::object_t*>()->reserve(keys);
    return object;
}

// A key that is present with null counts as found; the caller's type check then refuses it.
JsonView json_required(const JsonView& object, const char* key) {
    if (!object.is_object()) {
        throw TypeError(std::string("Expected a JSON object holding '") + key + "'");
    }
    std::optional<JsonView> value = object.find(key);
    if (!value) {
        throw KeyError(key);
    }
    return *value;
}

const Json& json_required(const Json& object, const char* key) {
    // The explicit JsonView selects the other overload; passing object itself would call this
    // function again without end. The result refers into object, not into the temporary view, so
    // it lives as long as object does.
    return *json_required(JsonView(object), key).tree();
}

std::optional<JsonView> json_optional(const JsonView& object, const char* key) {
    if (!object.is_object()) {
        throw TypeError(std::string("Expected a JSON object holding '") + key + "'");
    }
    std::optional<JsonView> value = object.find(key);
    return value && !value->is_null() ? value : std::nullopt;
}

const Json* json_optional(const Json& object, const char* key) {
    const std::optional<JsonView> value = json_optional(JsonView(object), key);
    return value ? value->tree() : nullptr;
}

double json_number(const JsonView& value, const char* key) {
    if (!value.is_number()) {
        throw TypeError(std::string("Value of '") + key + "' should be a number");
    }
    return value.number();
}

bool json_bool(const JsonView& value, const char* key) {
    if (!value.is_boolean()) {
        throw TypeError(std::string("Value of '") + key + "' should be a boolean");
    }
    return value.boolean();
}

std::string json_string(const JsonView& value, const char* key) {
    if (!value.is_string()) {
        throw TypeError(std::string("Value of '") + key + "' should be a string");
    }
    return value.string();
}

std::vector<double> json_number_array(const JsonView& value, const char* key) {
    std::vector<double> numbers;
    // The array test has to run first, since numbers() takes a document element for an array
    // unchecked. An empty array passes and gives no numbers.
    if (!value.is_array() || !value.numbers(numbers)) {
        throw TypeError(std::string("Value of '") + key + "' should be an array of numbers");
    }
    return numbers;
}

}  // namespace tarvel::core
