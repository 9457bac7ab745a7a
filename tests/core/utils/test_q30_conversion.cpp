/*
 * Converts small Q30 documents and compares the results with documents written out in the new
 * layout. q30_curve() and converted_curve() form a pair, the same curve before and after, and
 * document_with_pin() puts a pin into the smallest document that the conversion accepts. The tests
 * then go through the rules for pins, current ranges, elements, the alternative key names and
 * missing keys.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/utils/q30_conversion.h"

namespace tarvel::core {
namespace {

// The tag is the first current value and shows which source curve ended up where. The settings and
// the score also hold entries that have no counterpart in converted_curve() and must disappear.
Json q30_curve(int flags, double tag) {
    return Json{{"measure_settings",
                 {{"flags", flags},
                  {"desc_frequency", 100000},
                  {"max_voltage", 5.0},
                  {"probe_signal_frequency", 100},
                  {"reserved", 0},
                  {"n_points", 200},
                  {"n_charge_points", 10},
                  {"max_current", 1}}},
                {"current", {tag, 1.0}},
                {"voltage", {0.5, 2.5}},
                {"score", 0.5}};
}

Json converted_curve(double resistance, double tag, bool reference, bool dynamic) {
    Json curve{{"measurement_settings",
                {{"max_voltage", 5.0},
                 {"probe_signal_frequency", 100},
                 {"internal_resistance", resistance},
                 {"sampling_rate", 100000}}}};
    if (reference) {
        // The two marks are written only when they are true. A curve that is not a reference has
        // no such key at all, so a false value in the output would fail the comparison.
        curve["is_reference"] = true;
    }
    if (dynamic) {
        curve["is_dynamic"] = true;
    }
    curve["currents"] = {tag, 1.0};
    curve["voltages"] = {0.5, 2.5};
    return curve;
}

Json document_with_pin(const Json& pin) {
    // is_manual is there because the conversion refuses an element without it.
    return Json{{"elements", {{{"is_manual", true}, {"pins", {pin}}}}}};
}

TEST(Q30Conversion, PinRules) {
    // Both curves have flags 3, which gives 475 ohms, so only the tags 1.0 and 2.0 tell them apart
    // in the expected lists.
    const Json ref = q30_curve(3, 1.0);
    const Json ivc = q30_curve(3, 2.0);
    struct Case {
        const char* name;
        Json pin;
        bool force_reference;
        Json curves;
    };
    // Forcing has an effect only when the pin has no reference curve of its own: the measured
    // curve is then marked as the reference. If both exist, the reference comes first and the
    // measured curve stays unmarked even with forcing on. An empty object counts as no curve, and
    // a pin without curves still gets an empty list.
    const Case cases[] = {
        {"measured curve forced to reference",
         {{"x", 1}, {"y", 2}, {"ivc", ivc}},
         true,
         {converted_curve(475.0, 2.0, true, false)}},
        {"measured curve not forced",
         {{"x", 1}, {"y", 2}, {"ivc", ivc}},
         false,
         {converted_curve(475.0, 2.0, false, false)}},
        {"reference and measured curve",
         {{"x", 1}, {"y", 2}, {"reference_ivc", ref}, {"ivc", ivc}},
         true,
         {converted_curve(475.0, 1.0, true, false), converted_curve(475.0, 2.0, false, false)}},
        {"dynamic pin",
         {{"x", 1}, {"y", 2}, {"reference_ivc", ref}, {"ivc", ivc}, {"is_dynamic", true}},
         true,
         {converted_curve(475.0, 1.0, true, true), converted_curve(475.0, 2.0, false, true)}},
        {"empty reference counts as none",
         {{"x", 1}, {"y", 2}, {"reference_ivc", Json::object()}, {"ivc", ivc}},
         true,
         {converted_curve(475.0, 2.0, true, false)}},
        {"no curves", {{"x", 1}, {"y", 2}, {"ivc", Json::object()}}, true, Json::array()},
    };
    for (const Case& c : cases) {
        Json pin = c.pin;
        // These two extra keys show both treatments: cluster_id is dropped, while comment is
        // passed on unchanged.
        pin["cluster_id"] = 4;
        pin["comment"] = "kept";
        const Json out = convert_q30(document_with_pin(pin), "1.1.2", c.force_reference);
        const Json& converted = out["elements"][0]["pins"][0];
        EXPECT_EQ(converted["iv_curves"], c.curves) << c.name;
        // Comparing the whole pin also proves that the old curve keys and is_dynamic are gone,
        // which the check of iv_curves alone would not notice.
        EXPECT_EQ(converted,
                  (Json{{"x", 1}, {"y", 2}, {"comment", "kept"}, {"iv_curves", c.curves}}))
            << c.name;
    }
}

TEST(Q30Conversion, CurrentRangeFlags) {
    // Flags 1, 2 and 3 stand for 47500, 4750 and 475 ohms. Flags 7 has no resistance and gives 0
    // without an error.
    const std::pair<int, Json> cases[] = {{1, 47500.0}, {2, 4750.0}, {3, 475.0}, {7, 0}};
    for (const auto& [flags, resistance] : cases) {
        const Json out = convert_q30(
            document_with_pin({{"x", 0}, {"y", 0}, {"ivc", q30_curve(flags, 0)}}), "1.1.2", true);
        const Json& value = out["elements"][0]["pins"][0]["iv_curves"][0]["measurement_settings"]
                               ["internal_resistance"];
        EXPECT_EQ(value, resistance) << flags;
        // Equality does not tell 0 from 0.0, so the kind is checked apart: the fallback is an
        // integer and the known resistances are reals.
        EXPECT_EQ(value.is_number_integer(), flags == 7) << flags;
    }
}

TEST(Q30Conversion, ElementRules) {
    // The mark is turned round: is_manual true leaves nothing behind, while false and null both
    // become set_automatically true. The empty bounding_zone is dropped but the filled one is
    // kept, and keys such as rotation and package pass through.
    const Json source = Json::parse(R"({"elements": [
        {"name": "U1", "is_manual": false, "pins": [], "bounding_zone": [], "width": 3,
         "height": 4, "side_indexes": [1], "probability": 0.5, "manual_name": "u",
         "w_pins": 2, "h_pins": 2, "rotation": 90},
        {"is_manual": true, "pins": [], "bounding_zone": [[1, 2], [3, 4]], "package": "SO8"},
        {"is_manual": null, "pins": []}], "PCB": {"pcb_name": "B"}})");
    const Json out = convert_q30(source, "1.1.2", true);
    EXPECT_EQ(out, Json::parse(R"({"elements": [
        {"name": "U1", "pins": [], "rotation": 90, "set_automatically": true},
        {"pins": [], "bounding_zone": [[1, 2], [3, 4]], "package": "SO8"},
        {"pins": [], "set_automatically": true}], "PCB": {"pcb_name": "B"},
        "version": "1.1.2"})"));
    EXPECT_EQ(source.count("version"), 0u) << "the source is not changed";

    Json versioned = source;
    versioned["version"] = "0.1";
    // The version argument only fills a gap; a document that already has a version keeps it.
    EXPECT_EQ(convert_q30(versioned, "1.1.2", true)["version"], "0.1");
}

TEST(Q30Conversion, AlternativeFormatAlignsObjectKeysOutsideLists) {
    Json source = document_with_pin({{"x", 0}, {"y", 0}, {"ivc", q30_curve(1, 0)}});
    source["number_points"] = 10;
    source["info"] = {{"number_charge_points", 3}, {"deeper", {{"number_points", 1}}}};
    // The same key is renamed in "info" but must stay as it is here, because the renaming enters
    // nested objects and not lists.
    source["elements"][0]["number_charge_points"] = 5;  // inside a list: untouched
    const Json out = convert_q30_2(source, "1.1.2", true);
    EXPECT_EQ(out.count("number_points"), 0u);
    // number_charge_points becomes n_charge_points with its value 3, while number_points is
    // removed outright, which leaves "deeper" empty.
    EXPECT_EQ(out["info"], (Json{{"deeper", Json::object()}, {"n_charge_points", 3}}));
    EXPECT_EQ(out["elements"][0]["number_charge_points"], 5);
    // Apart from the key names, the ordinary conversion still applies: flags 1 gives 47500 ohms,
    // and the lone curve is forced to be the reference.
    EXPECT_EQ(out["elements"][0]["pins"][0]["iv_curves"][0],
              converted_curve(47500.0, 0, true, false));
}

TEST(Q30Conversion, MissingRequiredKeyNamesIt) {
    // Each document lacks one required key at a different depth: the top level, an element, a
    // curve's settings and the curve itself. The last one has to include flags, or the error could
    // name that key and not "voltage".
    const std::pair<const char*, Json> cases[] = {
        {"elements", Json::object()},
        {"is_manual", Json{{"elements", {{{"pins", Json::array()}}}}}},
        {"flags", document_with_pin({{"x", 0},
                                     {"y", 0},
                                     {"ivc",
                                      {{"measure_settings", {{"desc_frequency", 1}}},
                                       {"current", {0, 0}},
                                       {"voltage", {0, 0}}}}})},
        {"voltage",
         document_with_pin({{"x", 0},
                            {"y", 0},
                            {"ivc",
                             {{"measure_settings", {{"flags", 1}, {"desc_frequency", 1}}},
                              {"current", {0, 0}}}}})},
    };
    for (const auto& [key, document] : cases) {
        try {
            convert_q30(document, "1.1.2", true);
            ADD_FAILURE() << "accepted without " << key;
        } catch (const KeyError& e) {
            // The message is the bare key, so the comparison is exact and not a search within a
            // longer text.
            EXPECT_EQ(e.message(), key);
        }
    }
}

}  // namespace
}  // namespace tarvel::core
