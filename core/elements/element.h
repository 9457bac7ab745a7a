#pragma once

// One component of a board: its pins and where it lies on the board image.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/elements/json_convertible.h"
#include "core/elements/pin.h"

namespace tarvel::core {

// A point (x, y) on the board image.
using ZonePoint = std::array<double, 2>;

class Element {
  public:
    explicit Element(std::vector<Pin> pins, std::optional<std::string> name = std::nullopt,
                     std::optional<std::string> package = std::nullopt,
                     std::optional<std::vector<ZonePoint>> bounding_zone = std::vector<ZonePoint>{},
                     std::optional<double> rotation = std::nullopt,
                     std::optional<double> width = std::nullopt,
                     std::optional<double> height = std::nullopt,
                     std::optional<bool> set_automatically = std::nullopt);

    // A missing "bounding_zone" leaves the zone absent, not empty.
    static Element create_from_json(const JsonView& object);
    Json to_json() const;

    // The mean of the zone's points, else the mean of the pins, else absent.
    std::optional<ZonePoint> center() const;

    bool operator==(const Element& other) const;
    bool operator!=(const Element& other) const { return !(*this == other); }

    std::vector<Pin> pins;
    std::optional<std::string> name;     // UTF-8
    std::optional<std::string> package;  // UTF-8
    std::optional<std::vector<ZonePoint>> bounding_zone;
    std::optional<double> rotation;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<bool> set_automatically;
};

}  // namespace tarvel::core
