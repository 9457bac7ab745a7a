/*
 * Converts a measured curve with its settings and flags to and from JSON, and compares two of them
 * field by field. Reading hands the nested settings object to MeasurementSettings and the
 * measurement object itself to IVCurve. An optional field that is absent from the JSON stays empty
 * instead of taking a default.
 */
#include "core/elements/measurement.h"

namespace tarvel::core {

Measurement::Measurement(MeasurementSettings settings_, IVCurve ivc_,
                         std::optional<std::string> comment_, std::optional<bool> is_dynamic_,
                         std::optional<bool> is_reference_)
    : settings(std::move(settings_)),
      ivc(std::move(ivc_)),
      comment(std::move(comment_)),
      is_dynamic(is_dynamic_),
      is_reference(is_reference_) {}

Measurement Measurement::create_from_json(const JsonView& object) {
    MeasurementSettings settings =
        MeasurementSettings::create_from_json(json_required(object, "measurement_settings"));
    IVCurve ivc = IVCurve::create_from_json(object);
    std::optional<std::string> comment;
    if (const auto value = json_optional(object, "comment")) {
        comment = json_string(*value, "comment");
    }
    std::optional<bool> is_dynamic;
    if (const auto value = json_optional(object, "is_dynamic")) {
        is_dynamic = json_bool(*value, "is_dynamic");
    }
    // Left empty rather than set to false when absent: operator== tells the two apart, although
    // Pin counts both as a test curve.
    std::optional<bool> is_reference;
    if (const auto value = json_optional(object, "is_reference")) {
        is_reference = json_bool(*value, "is_reference");
    }
    return Measurement(std::move(settings), std::move(ivc), std::move(comment), is_dynamic,
                       is_reference);
}

Json Measurement::to_json() const {
    // Six covers the keys set below: the settings, two arrays and three optionals.
    Json object = json_object_for(6);
    object["measurement_settings"] = settings.to_json();
    object["voltages"] = ivc.voltages;
    object["currents"] = ivc.currents;
    json_set_optional(object, "comment", comment);
    json_set_optional(object, "is_dynamic", is_dynamic);
    json_set_optional(object, "is_reference", is_reference);
    JsonConvertible::remove_unused(object);
    return object;
}

// Both flags compare as optionals, so a curve without is_reference is unequal to one that stores
// false.
bool Measurement::operator==(const Measurement& other) const {
    return settings == other.settings && ivc == other.ivc && comment == other.comment &&
           is_dynamic == other.is_dynamic && is_reference == other.is_reference;
}

}  // namespace tarvel::core
