/*
 * Feeds JSON text to the parser and compares the outcome with expected text, with the thrown
 * error, or with the tree reader's result for the same input. parse() is the ordinary entry;
 * JsonDocument is the fast reader, which may decline a text and then reports is_parsed() as false.
 * The comparisons go through typed() where the kind of a number matters, since equal values of
 * different kinds would otherwise pass.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "core/json_text.h"

namespace tarvel::core {
namespace {

Json parse(const std::string& text) {
    return parse_json_text(text.data(), text.data() + text.size(), "File 'x.json' is not valid");
}

// The value with the kind of every number spelled out, which dump() does not show.
std::string typed(const Json& value) {
    if (value.is_structured()) {
        std::string text = value.is_array() ? "[" : "{";
        for (auto item = value.begin(); item != value.end(); ++item) {
            // key() may be called only on an object's iterator and throws for an array, so the
            // kind is tested for each item.
            text += (value.is_object() ? item.key() + ":" : "") + typed(*item) + ",";
        }
        return text + (value.is_array() ? "]" : "}");
    }
    // The order of the tests matters: is_number_integer() is also true for unsigned numbers, so
    // asking it first would label them all "i".
    const char* kind = value.is_number_unsigned()  ? "u"
                       : value.is_number_integer() ? "i"
                       : value.is_number_float()   ? "f"
                                                   : "";
    return kind + value.dump();
}

std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonText, NestingIsBoundedBeforeAnyValueIsBuilt) {
    EXPECT_EQ(parse(nested(MAX_JSON_DEPTH)).dump(), nested(MAX_JSON_DEPTH));
    // One level too many checks the exact limit. The texts a million deep would exhaust the stack
    // of a reader that called itself for each level, and the last one is never closed, so the
    // depth has to be noticed on the way in.
    for (const std::string& text :
         {nested(MAX_JSON_DEPTH + 1), nested(1000000), std::string(1000000, '{')}) {
        try {
            parse(text);
            ADD_FAILURE() << "accepted " << text.size() << " bytes";
        } catch (const ValueError& e) {
            EXPECT_EQ(e.message().rfind("File 'x.json' is not valid: ", 0), 0u) << e.message();
        }
    }
}

TEST(JsonText, EveryFailureIsAValueError) {
    for (const char* text :
         {"", "{", "[1,]", "1e400", "-1e400", "{\"a\" 1}", "\"\\ud800\"", "nul"}) {
        // Numbers too large for a double and half of a surrogate pair are well-formed at first
        // sight, but have no value to store, so they fail like broken syntax.
        EXPECT_THROW(parse(text), ValueError) << text;
    }
}

TEST(JsonText, KeysKeepTheirOrderAndARepeatedKeyItsLastValue) {
    EXPECT_EQ(parse(R"({"b": 1, "a": [true, null, "x"], "b": 2})").dump(),
              R"({"b":2,"a":[true,null,"x"]})");
    // Large objects are indexed; the rule is the same.
    std::string text = "{";
    for (int i = 0; i < 100; ++i) {
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    }
    // "k7" comes a second time at the very end: the size stays 100, and only the value changes,
    // from 7 to -7.
    text += "\"k7\": -7}";
    const Json object = parse(text);
    EXPECT_EQ(object.size(), 100u);
    EXPECT_EQ(object.begin().key(), "k0");
    EXPECT_EQ(object["k7"], -7);
    EXPECT_EQ(parse("18446744073709551615"), Json(18446744073709551615ull));
}

// The fast reader gives what the library's own parser gives, or leaves the text to it.
TEST(JsonText, TheFastReaderAgreesWithTheTreeReader) {
    // Several numbers sit on the edge of a type. 18446744073709551615 is the largest unsigned
    // 64-bit integer and one more has to become a real; -9223372036854775808 is likewise the
    // smallest signed one. 5e-324 is the smallest double above zero, and 1e-400 lies below it.
    for (const char* text : {"0",
                             "-0.0",
                             "0.0",
                             "1E2",
                             "1e-400",
                             "2.5e-308",
                             "5e-324",
                             "1.7976931348623157e308",
                             "18446744073709551615",
                             "18446744073709551616",
                             "-9223372036854775808",
                             "-9223372036854775809",
                             "123456789012345678901234567890",
                             "0.1",
                             "100.0",
                             R"("\u0000")",
                             R"("\ud83d\ude00")",
                             "\"\xc3\xa9\"",
                             "true",
                             "null",
                             "  [ ]  ",
                             R"({"a": {"b": [1, -2, 3.5, "x", false, null, {}]}})",
                             R"([{"x": 1, "x": 2.0, "y": [1, 2], "x": -3}])"}) {
        SCOPED_TRACE(text);
        const std::string input = text;
        const Json tree = parse_json_tree(input.data(), input.data() + input.size(), "x");
        EXPECT_EQ(typed(parse(input)), typed(tree));
        const auto document = JsonDocument::parse(input);
        // A declined text is no failure here: parse() has already been compared, and there is no
        // root to look at.
        if (document->is_parsed()) {
            EXPECT_EQ(typed(document->root().to_json()), typed(tree));
            // Repeated keys count once in both views, so the object with "x" three times and "y"
            // has size 2.
            EXPECT_EQ(document->root().size(), JsonView(tree).size());
        }
    }
    // The one difference: "-0" is a signed integer zero to the tree, an unsigned one here.
    EXPECT_EQ(parse("-0"), Json(0));
    for (const char* refused : {"\"\\udc00\"", "\"\\ud800x\"", "\"\xff\"", "[1] x"}) {
        EXPECT_FALSE(JsonDocument::parse(refused)->is_parsed()) << refused;
        EXPECT_THROW(parse(refused), ValueError) << refused;
    }
}

TEST(JsonText, NestedValuesKeepTheirPlaces) {
    const std::string text = R"({"a":{"b":[1,{"c":[],"d":{}},[2.5,"x"]],"e":null},"f":[[{}]]})";
    EXPECT_EQ(parse(text).dump(), text);
    // The second "a" replaces the whole first value, so "x" is gone and nothing is merged, but it
    // keeps the first one's place before "b".
    EXPECT_EQ(parse(R"({"a":{"x":[1]},"b":2,"a":{"y":[{"z":3}]}})").dump(),
              R"({"a":{"y":[{"z":3}]},"b":2})");
}

}  // namespace
}  // namespace tarvel::core
