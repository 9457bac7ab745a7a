#include "core/elements/json_convertible.h"

#include "core/errors.h"

namespace tarvel::core {

Json& JsonConvertible::remove_unused(Json& object) {
    for (auto it = object.begin(); it != object.end();) {
        if (it->is_null()) {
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

const Json& json_required(const Json& object, const char* key) {
    if (!object.is_object()) {
        throw TypeError(std::string("Expected a JSON object holding '") + key + "'");
    }
    const auto it = object.find(key);
    if (it == object.end()) {
        throw KeyError(key);
    }
    return *it;
}

const Json* json_optional(const Json& object, const char* key) {
    if (!object.is_object()) {
        throw TypeError(std::string("Expected a JSON object holding '") + key + "'");
    }
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

double json_number(const Json& value, const char* key) {
    if (!value.is_number()) {
        throw TypeError(std::string("Value of '") + key + "' should be a number");
    }
    return value.get<double>();
}

bool json_bool(const Json& value, const char* key) {
    if (!value.is_boolean()) {
        throw TypeError(std::string("Value of '") + key + "' should be a boolean");
    }
    return value.get<bool>();
}

std::string json_string(const Json& value, const char* key) {
    if (!value.is_string()) {
        throw TypeError(std::string("Value of '") + key + "' should be a string");
    }
    return value.get<std::string>();
}

std::vector<double> json_number_array(const Json& value, const char* key) {
    if (!value.is_array()) {
        throw TypeError(std::string("Value of '") + key + "' should be an array of numbers");
    }
    std::vector<double> numbers;
    numbers.reserve(value.size());
    for (const Json& item : value) {
        if (!item.is_number()) {
            throw TypeError(std::string("Value of '") + key + "' should be an array of numbers");
        }
        numbers.push_back(item.get<double>());
    }
    return numbers;
}

}  // namespace tarvel::core
