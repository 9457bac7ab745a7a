/*
 * Rewrites a copy of a Q30 board document in place, working down from document to elements, pins
 * and curves. Each level checks its required keys, derives the new fields from the old ones and
 * only then erases the old keys, so a step that reads a key must stay before the erase that drops
 * it. The second entry point first renames keys outside lists and then runs the same conversion.
 * An error abandons the half-converted copy, and the caller's document is untouched.
 */
#include "core/utils/q30_conversion.h"

#include <initializer_list>

#include "core/errors.h"

namespace tarvel::core {
namespace {

// A key that is absent is skipped silently, so the lists may name optional keys.
void erase_keys(Json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        object.erase(key);
    }
}

// Renames a key; the value moves to the end of the object.
void rename_key(Json& object, const char* from, const char* to) {
    // The key must exist: operator[] on a missing one would insert null and carry that null to the
    // new name. Both callers check first.
    Json value = std::move(object[from]);
    object.erase(from);
    object[to] = std::move(value);
}

// A missing key, null, {} and [] all count as nothing there, so an empty curve object is dropped
// instead of failing on its missing keys.
bool present_and_not_empty(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && !it->is_null() && !it->empty();
}

// Returns a reference into the object, so edits made while looping over it change the document
// itself.
Json& required_array(Json& object, const char* key) {
    json_required(object, key);
    Json& value = object[key];
    if (!value.is_array()) {
        throw TypeError(std::string("Value of '") + key + "' should be an array");
    }
    return value;
}

// The current range code; a code without a range gives the integer 0.
Json internal_resistance_of(const Json& flags) {
    // Compared as double, so 2 and 2.0 both give 4750.0, while the string "2" or the number 4
    // falls through to 0.
    if (flags.is_number()) {
        const double code = flags.get<double>();
        if (code == 1) {
            return 47500.0;
        }
        if (code == 2) {
            return 4750.0;
        }
        if (code == 3) {
            return 475.0;
        }
    }
    return 0;
}

Json convert_settings(Json settings) {
    settings["internal_resistance"] = internal_resistance_of(json_required(settings, "flags"));
    // Checked before the rename, which would otherwise turn a missing frequency into a null
    // sampling_rate.
    json_required(settings, "desc_frequency");
    rename_key(settings, "desc_frequency", "sampling_rate");
    erase_keys(settings, {"flags", "reserved", "n_charge_points", "n_points", "max_current",
                          "number_points", "number_charge_points"});
    return settings;
}

// The two marks are written only when true; a curve without them is neither a reference nor
// dynamic.
Json convert_curve(const Json& curve, bool reference, bool dynamic) {
    Json converted = Json::object();
    converted["measurement_settings"] = convert_settings(json_required(curve, "measure_settings"));
    if (reference) {
        converted["is_reference"] = true;
    }
    if (dynamic) {
        converted["is_dynamic"] = true;
    }
    converted["currents"] = json_required(curve, "current");
    converted["voltages"] = json_required(curve, "voltage");
    return converted;
}

Json& require_object(Json& value, const char* what) {
    if (!value.is_object()) {
        throw TypeError(std::string("Each ") + what + " should be a JSON object");
    }
    return value;
}

// Puts the reference curve first and the measured one second. With force_reference, a pin holding
// only "ivc" yields one curve marked as reference; a pin holding both yields two, and only the
// first is marked. A pin with neither gets an empty iv_curves. An is_dynamic that is not a boolean
// counts as false, and a true one marks both curves.
void convert_pin(Json& pin, bool force_reference) {
    require_object(pin, "pin");
    const auto dynamic_it = pin.find("is_dynamic");
    const bool dynamic =
        dynamic_it != pin.end() && dynamic_it->is_boolean() && dynamic_it->get<bool>();
    const bool has_reference = present_and_not_empty(pin, "reference_ivc");
    Json curves = Json::array();
    if (has_reference) {
        curves.push_back(convert_curve(pin["reference_ivc"], true, dynamic));
    }
    if (present_and_not_empty(pin, "ivc")) {
        curves.push_back(convert_curve(pin["ivc"], force_reference && !has_reference, dynamic));
    }
    pin["iv_curves"] = std::move(curves);
    erase_keys(pin, {"score", "reference_ivc", "is_dynamic", "cluster_id", "ivc"});
}

void convert_element(Json& element, bool force_reference) {
    require_object(element, "element");
    for (Json& pin : required_array(element, "pins")) {
        convert_pin(pin, force_reference);
    }
    const Json& manual = json_required(element, "is_manual");
    // Null and false both mean placed automatically; any other value, the number 0 included,
    // leaves set_automatically unwritten.
    if (manual.is_null() || manual == false) {
        element["set_automatically"] = true;
    }
    erase_keys(element, {"side_indexes", "probability", "manual_name", "is_manual", "w_pins",
                         "h_pins", "width", "height"});
    // Only an empty list is removed; a null or filled zone stays as it is.
    const auto zone = element.find("bounding_zone");
    if (zone != element.end() && zone->is_array() && zone->empty()) {
        element.erase(zone);
    }
}

// Follows object values only; lists are not entered.
void align_alternative_names(Json& object) {
    object.erase("number_points");
    if (object.contains("number_charge_points")) {
        rename_key(object, "number_charge_points", "n_charge_points");
    }
    // Renaming comes before this loop because adding or erasing keys of the object being iterated
    // would upset the iteration; the recursion alters only the child's own keys.
    for (auto& item : object.items()) {
        if (item.value().is_object()) {
            align_alternative_names(item.value());
        }
    }
}

void convert_document(Json& document, const std::string& version, bool force_reference) {
    for (Json& element : required_array(document, "elements")) {
        convert_element(element, force_reference);
    }
    // A version already in the document wins, even a null one, since only the key's presence is
    // tested.
    if (!document.contains("version")) {
        document["version"] = version;
    }
}

}  // namespace

Json convert_q30(const Json& source, const std::string& version, bool force_reference) {
    Json document = source;
    convert_document(document, version, force_reference);
    return document;
}

Json convert_q30_2(const Json& source, const std::string& version, bool force_reference) {
    Json document = source;
    // Checked before the alignment, whose erase by key works only on objects and would otherwise
    // raise the JSON library's own error instead of a TypeError.
    require_object(document, "board document");
    align_alternative_names(document);
    convert_document(document, version, force_reference);
    return document;
}

}  // namespace tarvel::core
