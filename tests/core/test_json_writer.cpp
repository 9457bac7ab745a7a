/*
 * Writes Json values with json_text() and compares the joined pieces with the library's own
 * indented ASCII output, with fixed texts, or with the number read back from them. Big arrays are
 * written in parts, so the tests also check that the seams do not show and that errors from later
 * parts reach the caller. Values that JSON cannot express must throw and not be written in some
 * other form.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "core/json_writer.h"

namespace tarvel::core {
namespace {

std::string text_of(const Json& value) {
    return json_text(value).joined();
}

// Comparing bytes tells -0.0 from 0.0, which == treats as equal.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

double read(const std::string& text) {
    double value = 0.0;
    // The end pointer must reach the end of the text; otherwise a valid number followed by stray
    // characters would pass.
    EXPECT_EQ(std::from_chars(text.data(), text.data() + text.size(), value).ptr,
              text.data() + text.size())
        << text;
    return value;
}

TEST(JsonWriter, WritesTheLibraryText) {
    const Json document = Json::parse(R"({
        "name": "\"q\" \\ \b\f\n\r\t \u0001\u001f\u007f ü Плата € 😀",
        "empty": {}, "none": [], "nested": [[], {"a": [1, -2, 18446744073709551615]}],
        "flags": [true, false, null], "reals": [0.5, -3.25, 100.0, 1e-05, 2.5e+20],
        "\u00e9": ""
    })");
    // The layout to match is one space of indent for each level, with characters outside ASCII
    // written as escapes.
    EXPECT_EQ(text_of(document), document.dump(1, ' ', true));
}

// Large enough to be written in parts by several threads.
Json large_array() {
    Json array = Json::array();
    for (int i = 0; i < 100; ++i) {
        std::vector<double> values;
        for (int k = 0; k < 1000; ++k) {
            // Multiples of an eighth are exact in binary and have short decimal texts, so writer
            // and library agree on the digits and only the joining is tested.
            values.push_back(i * 0.5 + k / 8.0);
        }
        array.push_back(Json::object({{"values", values}, {"name", "ü " + std::to_string(i)}}));
    }
    return array;
}

TEST(JsonWriter, ArraysWrittenInPartsJoinSeamlessly) {
    const Json document = Json::object({{"a", large_array()}, {"b", large_array()}});
    const JsonText text = json_text(document);
    // More than two pieces shows that the text really was split; without this the next check could
    // pass on a single piece.
    EXPECT_GT(text.pieces().size(), 2u);
    EXPECT_EQ(text.joined(), document.dump(1, ' ', true));

    // A fault found by another thread than the first reaches the caller.
    Json faulty = large_array();
    // The fault is in the very last number, so it falls in the last part of the array.
    faulty.back()["values"].back() = std::numeric_limits<double>::infinity();
    EXPECT_THROW(json_text(faulty), NotFiniteNumberError);
    faulty.back()["name"] = "\xff";
    // The number is made finite again, so the broken string is the only fault left and has to
    // raise the error itself.
    faulty.back()["values"].back() = 1.0;
    EXPECT_THROW(json_text(faulty), ValueError);
}

TEST(JsonWriter, RealsReadBackExactly) {
    struct Case {
        double value;
        const char* text;
    };
    // The neighbouring cases mark where the notation changes: 0.0001 is written out and 1e-05 is
    // not, 999999999999999.9 is written out and 1e15 becomes "1e+15". Whole numbers written out
    // keep ".0", so they read back as reals.
    const Case cases[] = {
        {0.1, "0.1"},
        {0.30000000000000004, "0.30000000000000004"},
        {0.0001, "0.0001"},
        {1e-05, "1e-05"},
        {-1.5e-05, "-1.5e-05"},
        {5e-324, "5e-324"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {100.0, "100.0"},
        {123.456, "123.456"},
        {1e14, "100000000000000.0"},
        {999999999999999.9, "999999999999999.9"},
        {1e15, "1e+15"},
        {123456789012345680.0, "1.2345678901234568e+17"},
        {1e21, "1e+21"},
        {1e100, "1e+100"},
        {-1e-300, "-1e-300"},
    };
    for (const Case& c : cases) {
        const std::string text = text_of(Json(c.value));
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(same_bits(read(text), c.value)) << text;
        EXPECT_TRUE(same_bits(Json::parse(text).get<double>(), c.value)) << text;
    }

    // Random bit patterns: each text reads back as its value, and where it is not the
    // library's text it is no longer (the library's digits are not always the shortest or the
    // nearest).
    std::mt19937_64 random(14);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t bits = random();
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        // Random bits also form infinities and NaNs, which the writer refuses, so they are passed
        // over.
        if (!std::isfinite(value)) {
            continue;
        }
        const std::string text = text_of(Json(value));
        ASSERT_TRUE(same_bits(read(text), value)) << text;
        const std::string library = Json(value).dump();
        if (text != library) {
            ASSERT_LE(text.size(), library.size()) << text << " " << library;
        }
    }
}

TEST(JsonWriter, RefusesWhatJsonCannotHold) {
    for (const double value :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(text_of(Json::array({1.0, Json::object({{"x", value}})})),
                     NotFiniteNumberError);
    }
    // These are the ways UTF-8 can be broken: a byte that never occurs, a sequence cut short after
    // one or two bytes, an overlong form of zero, an encoded surrogate, and a code point above
    // U+10FFFF.
    for (const char* text :
         {"\xff", "a\xc3", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"}) {
        EXPECT_THROW(text_of(Json(std::string(text))), ValueError) << text;
    }
}

}  // namespace
}  // namespace tarvel::core
