#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "core/json_text.h"

namespace tarvel::core {
namespace {

Json parse(const std::string& text) {
    return parse_json_text(text.data(), text.data() + text.size(), "File 'x.json' is not valid");
}

std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonText, NestingIsBoundedBeforeAnyValueIsBuilt) {
    EXPECT_EQ(parse(nested(MAX_JSON_DEPTH)).dump(), nested(MAX_JSON_DEPTH));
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
    text += "\"k7\": -7}";
    const Json object = parse(text);
    EXPECT_EQ(object.size(), 100u);
    EXPECT_EQ(object.begin().key(), "k0");
    EXPECT_EQ(object["k7"], -7);
    EXPECT_EQ(parse("18446744073709551615"), Json(18446744073709551615ull));
}

TEST(JsonText, NestedValuesKeepTheirPlaces) {
    const std::string text = R"({"a":{"b":[1,{"c":[],"d":{}},[2.5,"x"]],"e":null},"f":[[{}]]})";
    EXPECT_EQ(parse(text).dump(), text);
    EXPECT_EQ(parse(R"({"a":{"x":[1]},"b":2,"a":{"y":[{"z":3}]}})").dump(),
              R"({"a":{"y":[{"z":3}]},"b":2})");
}

}  // namespace
}  // namespace tarvel::core
