/*
 * Turns one board component into JSON and back, and works out where its middle lies. Reading
 * checks that the arrays are arrays, hands each pin to Pin, and gathers the scalar fields through
 * helpers that turn a missing or null key into an absent optional. Writing goes the other way:
 * absent fields are first set to null and then stripped in one call at the end. An absent zone and
 * an empty one stay different through both directions.
 */
#include "core/elements/element.h"

#include "core/errors.h"

namespace tarvel::core {
namespace {

// The key serves twice, for the lookup and for the message: a value present with another type is a
// TypeError naming it, not an absent field.
std::optional<std::string> optional_string(const JsonView& object, const char* key) {
    const auto value = json_optional(object, key);
    return value ? std::optional<std::string>(json_string(*value, key)) : std::nullopt;
}

std::optional<double> optional_number(const JsonView& object, const char* key) {
    const auto value = json_optional(object, key);
    return value ? std::optional<double>(json_number(*value, key)) : std::nullopt;
}

// An empty array gives an empty zone. Each point must be exactly two numbers: [1, 2, 3] is a
// ValueError here, while [1, "a"] is already a TypeError from json_number_array.
std::vector<ZonePoint> read_zone(const JsonView& value) {
    // Must come before size() and items(), because a document element is read as an array there
    // without a check.
    if (!value.is_array()) {
        throw TypeError("Value of 'bounding_zone' should be an array of points");
    }
    std::vector<ZonePoint> zone;
    zone.reserve(value.size());
    for (const JsonView& point : value.items()) {
        const std::vector<double> xy = json_number_array(point, "bounding_zone");
        if (xy.size() != 2) {
            throw ValueError("A point of 'bounding_zone' should hold two coordinates");
        }
        zone.push_back({xy[0], xy[1]});
    }
    return zone;
}

}  // namespace

// Stores the fields as given, with no check of the zone, the sizes or the rotation.
Element::Element(std::vector<Pin> pins_, std::optional<std::string> name_,
                 std::optional<std::string> package_,
                 std::optional<std::vector<ZonePoint>> bounding_zone_,
                 std::optional<double> rotation_, std::optional<double> width_,
                 std::optional<double> height_, std::optional<bool> set_automatically_)
    : pins(std::move(pins_)),
      name(std::move(name_)),
      package(std::move(package_)),
      bounding_zone(std::move(bounding_zone_)),
      rotation(rotation_),
      width(width_),
      height(height_),
      set_automatically(set_automatically_) {}

Element Element::create_from_json(const JsonView& object) {
    const JsonView pin_objects = json_required(object, "pins");
    if (!pin_objects.is_array()) {
        throw TypeError("Value of 'pins' should be an array");
    }
    std::vector<Pin> pins;
    pins.reserve(pin_objects.size());
    for (const JsonView& pin : pin_objects.items()) {
        pins.push_back(Pin::create_from_json(pin));
    }
    std::optional<std::vector<ZonePoint>> zone;
    if (const auto value = json_optional(object, "bounding_zone")) {
        zone = read_zone(*value);
    }
    std::optional<bool> automatic;
    if (const auto value = json_optional(object, "set_automatically")) {
        automatic = json_bool(*value, "set_automatically");
    }
    // The zone is passed even when absent; left out, the constructor's default would make it an
    // empty zone.
    return Element(std::move(pins), optional_string(object, "name"),
                   optional_string(object, "package"), std::move(zone),
                   optional_number(object, "rotation"), optional_number(object, "width"),
                   optional_number(object, "height"), automatic);
}

Json Element::to_json() const {
    // Room for the eight keys set below, so the object need not grow and copy the pins already in
    // it. A new field should raise the number.
    Json object = json_object_for(8);
    // The order of these assignments is the key order of the output.
    json_set_optional(object, "name", name);
    json_set_optional(object, "set_automatically", set_automatically);
    Json pin_objects = Json::array();
    for (const Pin& pin : pins) {
        pin_objects.push_back(pin.to_json());
    }
    // Written even when there are no pins: an empty array is not null, so it survives
    // remove_unused, and create_from_json requires the key.
    object["pins"] = std::move(pin_objects);
    json_set_optional(object, "package", package);
    if (bounding_zone) {
        // Coordinates are doubles, so whole numbers are written as reals (12.0).
        Json zone = Json::array();
        for (const ZonePoint& point : *bounding_zone) {
            zone.push_back(Json::array({point[0], point[1]}));
        }
        object["bounding_zone"] = std::move(zone);
    } else {
        object["bounding_zone"] = nullptr;
    }
    json_set_optional(object, "rotation", rotation);
    json_set_optional(object, "width", width);
    json_set_optional(object, "height", height);
    JsonConvertible::remove_unused(object);
    return object;
}

// A plain mean of the points, not the centre of the area: (0,0), (4,0), (4,2), (0,2) give (2,1),
// but more points along one side pull the result towards it. An empty zone falls through to the
// pins just as an absent one does, which also keeps the division away from zero.
std::optional<ZonePoint> Element::center() const {
    ZonePoint sum{0.0, 0.0};
    if (bounding_zone && !bounding_zone->empty()) {
        for (const ZonePoint& point : *bounding_zone) {
            sum[0] += point[0];
            sum[1] += point[1];
        }
        const auto n = static_cast<double>(bounding_zone->size());
        return ZonePoint{sum[0] / n, sum[1] / n};
    }
    if (pins.empty()) {
        return std::nullopt;
    }
    for (const Pin& pin : pins) {
        sum[0] += pin.x;
        sum[1] += pin.y;
    }
    const auto n = static_cast<double>(pins.size());
    return ZonePoint{sum[0] / n, sum[1] / n};
}

// Coordinates and sizes are compared exactly, without a tolerance, and an absent zone is not equal
// to an empty one.
bool Element::operator==(const Element& other) const {
    return pins == other.pins && name == other.name && package == other.package &&
           bounding_zone == other.bounding_zone && rotation == other.rotation &&
           width == other.width && height == other.height &&
           set_automatically == other.set_automatically;
}

}  // namespace tarvel::core
