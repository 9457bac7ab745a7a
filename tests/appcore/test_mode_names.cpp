/*
 * Checks how typed quantities become numbers and how those select a voltage, current or frequency
 * of the instrument. The first test covers the parser, with its prefixes, optional unit and
 * refusals; the second covers the lookups, which accept different spellings of one value and give
 * nothing for a value that is no mode.
 */
#include <gtest/gtest.h>

#include "appcore/mode_names.h"
#include "appcore/quantity.h"

namespace tarvel::appcore {
namespace {

TEST(Quantity, ANumberWithOrWithoutPrefixAndUnit) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"12", 12.0},
        {"12V", 12.0},
        {"12 V", 12.0},
        {"12v", 12.0},
        {"1.2V", 1.2},
        {".5", 0.5},
        {"-3V", -3.0},
        {"5m", 0.005},
        {"250uV", 250e-6},
        {"250\u00b5V", 250e-6},
        {"250 \u03bcV", 250e-6},
        {"1kV", 1000.0},
        {"1e1V", 10.0},
        {"5A", std::nullopt},
        {"V", std::nullopt},
        {"5VV", std::nullopt},
        {"", std::nullopt},
        {"five", std::nullopt},
        {"5 x V", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> value = parse_quantity(QString::fromUtf8(c.text), "V");
        // Stops the test if only one side has a value, so both may be dereferenced below.
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.value) << c.text;
        }
    }
}

TEST(ModeNames, EveryCommandTakesAModeWithOrWithoutItsUnit) {
    EXPECT_EQ(voltage_from_name("12"), Voltage::VOLTAGE_12V);
    EXPECT_EQ(voltage_from_name("3.3 V"), Voltage::VOLTAGE_3_3V);
    EXPECT_EQ(voltage_from_name("1.20V"), Voltage::VOLTAGE_1_2V);
    EXPECT_EQ(voltage_from_name("6V"), std::nullopt);
    EXPECT_EQ(current_from_name(QString::fromUtf8("250\u00b5A")), Current::CURRENT_250UA);
    EXPECT_EQ(current_from_name("250uA"), Current::CURRENT_250UA);
    // Without a prefix the number is in whole amperes, so 0.0025 means 2.5 mA.
    EXPECT_EQ(current_from_name("0.0025"), Current::CURRENT_2_5MA);
    // A capital M is accepted as milli here.
    EXPECT_EQ(current_from_name("25MA"), Current::CURRENT_25MA);
    EXPECT_EQ(current_from_name("25"), std::nullopt) << "25 A";
    EXPECT_EQ(frequency_from_name("1000"), Frequency::FREQUENCY_1KHZ);
    EXPECT_EQ(frequency_from_name("10 kHz"), Frequency::FREQUENCY_10KHZ);
    EXPECT_EQ(frequency_from_name("100hz"), Frequency::FREQUENCY_100HZ);
    // The unit of another quantity is refused, although 100 alone would name a frequency.
    EXPECT_EQ(frequency_from_name("100V"), std::nullopt);
}

}  // namespace
}  // namespace tarvel::appcore
