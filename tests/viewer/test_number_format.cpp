/*
 * Pins the texts of the two number writers: format_number, which rounds to seven decimals, and
 * format_shortest, which keeps the digits needed to get the same double back. Tables check exact
 * texts, then a random sweep parses the output of both and compares it with the input.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "core/number_format.h"

namespace tarvel::core {
namespace {

// Locale-independent, like the formatter.
double read(const std::string& text) {
    double value = 0.0;
    // Text that does not parse leaves value at 0.0, so the comparison with a non-zero input fails.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

struct Case {
    double value;
    const char* text;
};

TEST(NumberFormat, RoundsToSevenDecimalsAndWritesTheShortestText) {
    // Texts are compared, not numbers, so the NaN row works like the others. Near the last
    // decimal, 6e-08 rounds up to 1e-07 while 1e-08 drops to zero.
    const Case cases[] = {
        {2.0, "2.0"},
        {0.0, "0.0"},
        {-0.25, "-0.25"},
        {1.5e-05, "1.5e-05"},
        {-1.5e-05, "-1.5e-05"},
        {0.0001, "0.0001"},
        {0.00012345678, "0.0001235"},
        {0.123456789, "0.1234568"},
        {0.1 + 0.2, "0.3"},
        {6e-08, "1e-07"},
        {1e-08, "0.0"},
        {0.00390625, "0.0039062"},  // an exact tie goes to the even digit
        {12.5, "12.5"},
        {123456789.0, "123456789.0"},
        {1e16, "1e+16"},
        {1.5e22, "1.5e+22"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_number(c.value), c.text) << c.value;
    }
}

TEST(NumberFormat, ShortestTextWithoutRounding) {
    const Case cases[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0, "1.0"},
        {1e-07, "1e-07"},
        {5e-324, "5e-324"},
        {1.5e300, "1.5e+300"},
        {-1234.5, "-1234.5"},
        {9999999999999998.0, "9999999999999998.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_shortest(c.value), c.text) << c.value;
    }
}

TEST(NumberFormat, ShortestTextReadsBackAsTheSameDouble) {
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 2000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        const std::string text = format_shortest(value);
        EXPECT_EQ(read(text), value) << text;
        const std::string rounded = format_number(value);
        // Rounding moves a value by at most half of 1e-7. The relative part matters for large
        // values: near 1e20 adjacent doubles lie 16384 apart, far more than 5e-8.
        EXPECT_NEAR(read(rounded), value, 5e-8 + std::abs(value) * 1e-15) << rounded;
    }
}

}  // namespace
}  // namespace tarvel::core
