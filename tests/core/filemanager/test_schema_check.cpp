/*
 * Compares the compiled schema check with the general validator, which serves as the reference for
 * what is valid. A schema is first compiled, which gives nothing when it holds something the check
 * does not support; the result then judges both JSON trees and parsed documents. The tests run the
 * board schema and small schemas for single keywords, then cover the places where the two may
 * part: repeated keys, unsupported schemas and reference loops.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/elements/json_document.h"
#include "core/filemanager/json_file.h"
#include "core/filemanager/json_schema.h"
#include "core/filemanager/schema_check.h"
#include "core/program_dir.h"

namespace tarvel::core {
namespace {

Json board_schema() {
    return read_json_file(runtime_path(QStringLiteral("core/doc/duza.schema.json")).toStdString());
}

// The check accepts exactly what the general validator accepts, on a tree and on a parsed
// document alike.
void expect_agreement(const SchemaCheck& check, const Json& schema, const std::string& text) {
    // Names the text in every failure below, which matters because the callers run this in loops.
    SCOPED_TRACE(text);
    const Json tree = Json::parse(text);
    // An empty list of violations means valid. The expected result is computed here, so the tables
    // of the callers hold inputs only and a new row needs no verdict.
    const bool valid = schema_violations(tree, schema).empty();
    EXPECT_EQ(check.accepts(tree), valid);
    const auto document = JsonDocument::parse(text);
    // The root is used only once parsing is known to have succeeded.
    ASSERT_TRUE(document->is_parsed());
    EXPECT_EQ(check.accepts(document->root()), valid);
}

TEST(SchemaCheck, AgreesWithTheValidatorOnBoardDocuments) {
    const Json schema = board_schema();
    const std::optional<SchemaCheck> check = SchemaCheck::compile(schema);
    ASSERT_TRUE(check) << "the board schema must take the fast path";
    // Holds the settings alone, so that rows can add voltages and currents that are missing, of
    // unequal length or of the wrong type.
    const std::string curve =
        R"("measurement_settings": {"sampling_rate": 1, "internal_resistance": 2,
           "max_voltage": 3, "probe_signal_frequency": 4})";
    // Wraps a measurement in a complete board with one element and one pin. The extra text lands
    // in the pin after its curves, so it must begin with a comma. As the pin already has an x, an
    // extra x makes a repeated key.
    const auto pin = [&](const std::string& measurement, const std::string& extra = "") {
        return R"({"version": "1.1.2", "elements": [{"pins": [{"x": 1, "y": 2.5, "iv_curves": [{)" +
               measurement + "}]" + extra + "}]}]}";
    };
    const std::string good = curve + R"(, "voltages": [1, 2], "currents": [0.1, -3e-5])";
    // The plain literals are wrapped in std::string because a braced list in a range loop needs
    // one common element type, and pin returns strings.
    for (const std::string& text : {
             pin(good),
             pin(good, R"(, "multiplexer_output": null)"),
             pin(good, R"(, "multiplexer_output": {"channel_number": 3, "module_number": 1})"),
             pin(good, R"(, "multiplexer_output": {"channel_number": 3.0})"),
             pin(good, R"(, "multiplexer_output": [])"),
             pin(good, R"(, "comment": 5)"),
             pin(good, R"(, "x": "1")"),
             pin(good, R"(, "x": 1, "x": null)"),
             pin(curve + R"(, "voltages": [1], "currents": [1, 2])"),
             pin(curve + R"(, "voltages": [1, "2"], "currents": [1, 2])"),
             pin(curve + R"(, "voltages": [1, 2])"),
             pin(R"("measurement_settings": {}, "voltages": [1, 2], "currents": [1, 2])"),
             pin(good + R"(, "is_reference": 1)"),
             pin(good + R"(, "is_reference": null, "is_dynamic": false)"),
             std::string(R"({"version": "1", "elements": [], "PCB": null})"),
             std::string(R"({"version": "1", "elements": [], "PCB": {"pcb_name": 1}})"),
             std::string(R"({"version": "1", "elements": [], "PCB": []})"),
             std::string(R"({"version": 1, "elements": []})"),
             std::string(R"({"elements": []})"),
             std::string(R"({"version": "1", "elements": [{"pins": [],
                             "bounding_zone": [[1, 2], [3, 4]]}]})"),
             std::string(R"({"version": "1", "elements": [{"pins": [],
                             "bounding_zone": [[1, 2, 3]]}]})"),
             std::string(R"({"version": "1", "elements": [{"pins": [], "bounding_zone": {}}]})"),
             std::string(R"([])"),
             std::string(R"("text")"),
         }) {
        expect_agreement(*check, schema, text);
    }
}

// Of a repeated key the tree keeps the last value. The check sees every value of a parsed
// document, so it may refuse what the validator accepts, never the other way; the validator
// then has the last word.
TEST(SchemaCheck, ARepeatedKeyIsJudgedByItsLastValue) {
    // The tree is left with "3", a string, and passes. The parsed document still shows the number
    // 2 in the middle, which is enough for the check to refuse it.
    const std::string text = R"({"version": "1", "version": 2, "version": "3", "elements": []})";
    const auto document = JsonDocument::parse(text);
    const std::optional<SchemaCheck> check = SchemaCheck::compile(board_schema());
    EXPECT_TRUE(check->accepts(Json::parse(text)));
    EXPECT_FALSE(check->accepts(document->root()));
    // Full validation of the same root passes, so the refusal above does not make the document
    // invalid.
    EXPECT_NO_THROW(validate_json(
        document->root(), runtime_path(QStringLiteral("core/doc/duza.schema.json")).toStdString()));
}

TEST(SchemaCheck, AgreesOnEveryKeywordItKnows) {
    // Array keywords ignore values that are not arrays. So 3 satisfies the anyOf row through its
    // minItems branch, while [1] is neither a string nor long enough and fails both. The largest
    // integer listed is 2^64 - 1, beyond the signed 64-bit range.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {R"({"type": "integer"})", {"1", "1.0", "-5", "18446744073709551615", "\"1\"", "null"}},
        {R"({"type": ["number", "null"]})", {"1", "1.5", "null", "true", "[]"}},
        {R"({"type": "boolean"})", {"true", "0"}},
        {R"({"minItems": 1, "maxItems": 2})", {"[]", "[1]", "[1, 2, 3]", "{}", "7"}},
        {R"({"items": {"type": "string"}})", {"[]", "[\"a\", \"b\"]", "[\"a\", 1]", "1"}},
        {R"({"required": ["a"], "properties": {"a": {"type": "null"}}})",
         {"{}", "{\"a\": null}", "{\"a\": 1}", "{\"b\": 1}", "[]"}},
        {R"({"anyOf": [{"type": "string"}, {"minItems": 2}]})", {"\"s\"", "[1]", "[1, 2]", "3"}},
        {R"({"definitions": {"n": {"type": "number"}},
            "properties": {"a": {"$ref": "#/definitions/n"}}})",
         {"{\"a\": 1}", "{\"a\": \"x\"}"}},
        {"true", {"1", "{}"}},
        {"false", {"1", "{}"}},
        {R"({"properties": {"a": false}})", {"{}", "{\"a\": 1}"}},
    };
    for (const auto& [schema_text, documents] : cases) {
        SCOPED_TRACE(schema_text);
        const Json schema = Json::parse(schema_text);
        const std::optional<SchemaCheck> check = SchemaCheck::compile(schema);
        // Without this, a schema that stopped compiling would leave nothing to compare.
        ASSERT_TRUE(check);
        for (const std::string& text : documents) {
            expect_agreement(*check, schema, text);
        }
    }
}

// What the check does not know is left whole to the general validator.
TEST(SchemaCheck, CompilesNoSchemaWithOtherKeywords) {
    // The list mixes sound schemas that use other keywords with malformed ones, such as a negative
    // minItems or a reference to nowhere. One unsupported keyword at any depth is enough: the enum
    // sits under a property, yet the whole schema is turned down.
    for (const char* schema :
         {R"({"pattern": "^a"})", R"({"items": [{"type": "string"}]})", R"({"$id": "x"})",
          R"({"properties": {"a": {"$ref": "#/definitions/n", "type": "string"}},
              "definitions": {"n": {}}})",
          R"({"$ref": "other.json#/x"})", R"({"$ref": "#/nowhere"})", R"({"type": "date"})",
          R"({"type": []})", R"({"minItems": -1})", R"({"required": [1]})", R"({"anyOf": []})",
          R"({"additionalProperties": false})", R"({"properties": {"a": {"enum": [1]}}})", "1"}) {
        EXPECT_FALSE(SchemaCheck::compile(Json::parse(schema))) << schema;
    }
}

TEST(SchemaCheck, AReferenceLoopEndsAsRefused) {
    // The root leads to a, a to b, and b back to a. No step consumes any part of the value, so
    // following the references without a stop would never end.
    const Json schema = Json::parse(R"({"$ref": "#/definitions/a",
        "definitions": {"a": {"$ref": "#/definitions/b"}, "b": {"$ref": "#/definitions/a"}}})");
    const std::optional<SchemaCheck> check = SchemaCheck::compile(schema);
    // Both targets exist, so the schema compiles; the loop shows only when a value is judged.
    ASSERT_TRUE(check);
    // Refusing is the harmless answer here, since a refusal by the check is not final while an
    // acceptance has to match the validator.
    EXPECT_FALSE(check->accepts(Json(1)));
}

}  // namespace
}  // namespace tarvel::core
