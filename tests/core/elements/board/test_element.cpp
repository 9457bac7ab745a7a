/*
 * Checks how an element finds its center and how it passes through JSON. The center comes from the
 * bounding zone if that has points, otherwise from the pins, and is absent when neither has any.
 * The JSON tests keep an absent zone apart from an empty one: the first leaves its key out, the
 * second is written as [].
 */
#include <gtest/gtest.h>

#include "core/elements/element.h"

namespace tarvel::core {
namespace {

TEST(Element, Center) {
    const std::vector<Pin> pins{Pin(0, 0), Pin(2, 4)};
    struct Case {
        const char* name;
        std::vector<Pin> pins;
        std::optional<std::vector<ZonePoint>> zone;
        std::optional<ZonePoint> center;
    };
    // The pins give (1, 2) and the zone corners (5, 3), so the result shows which of the two was
    // used.
    const Case cases[] = {
        {"empty zone, pins", pins, std::vector<ZonePoint>{}, ZonePoint{1, 2}},
        {"absent zone, pins", pins, std::nullopt, ZonePoint{1, 2}},
        {"zone wins over pins", pins, std::vector<ZonePoint>{{0, 0}, {10, 0}, {10, 6}, {0, 6}},
         ZonePoint{5, 3}},
        {"nothing", {}, std::vector<ZonePoint>{}, std::nullopt},
    };
    for (const Case& c : cases) {
        Element element(c.pins);
        // A constructed element has an empty zone, so the absent one can only be had by assigning
        // the field.
        element.bounding_zone = c.zone;
        EXPECT_EQ(element.center(), c.center) << c.name;
    }
}

TEST(ElementJson, ZoneIsWrittenAsRealsAndAMissingZoneStaysAbsent) {
    const Json with_zone = Json::parse(R"({"name": "U1", "pins": [],
        "bounding_zone": [[12, 3], [4.5, 6]], "rotation": 90})");
    const Element element = Element::create_from_json(with_zone);
    EXPECT_EQ(element.to_json().dump(),
              R"({"name":"U1","pins":[],"bounding_zone":[[12.0,3.0],[4.5,6.0]],"rotation":90.0})");

    const Element without_zone = Element::create_from_json(Json::parse(R"({"pins": []})"));
    EXPECT_FALSE(without_zone.bounding_zone);
    EXPECT_EQ(without_zone.to_json().dump(), R"({"pins":[]})");

    // Built in code, an element has an empty zone, which is written as such.
    EXPECT_EQ(Element({}).to_json().dump(), R"({"pins":[],"bounding_zone":[]})");
}

TEST(ElementJson, AllFieldsRoundTripInRecordOrder) {
    Element element({Pin(1, 2)}, std::string("C5"), std::string("0603"),
                    std::vector<ZonePoint>{{1, 1}, {3, 1}}, 45.0, 1.6, 0.8, true);
    const Json object = element.to_json();
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    // The list is compared in order, because the key order is part of the written form and differs
    // from the order of the constructor arguments.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "set_automatically", "pins", "package",
                                              "bounding_zone", "rotation", "width", "height"}));
    EXPECT_EQ(Element::create_from_json(object), element);
}

}  // namespace
}  // namespace tarvel::core
