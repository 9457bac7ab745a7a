/*
 * Checks the tables that tie the frequency, voltage and current modes to the numbers given to a
 * measurer. Three modes go through settings_from_modes to become measurement settings, and the
 * lookups by value lead from those numbers back to the modes. The two directions must agree
 * exactly, because a lookup takes no nearest value and throws KeyError instead. The tests also
 * hold the enumerators' integer values and the order of the lists fixed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "appcore/modes.h"
#include "core/errors.h"

namespace tarvel::appcore {
namespace {

// Each enumerator's integer value equals its place in the list. 1 Hz has value 5 and stands last
// although it is the lowest frequency, so the list must not be sorted by hertz.
TEST(Modes, MembersListInValueOrderWithOneHertzLast) {
    const std::vector<int> probe_frequencies = {10, 100, 1000, 10000, 100000, 1};
    ASSERT_EQ(ALL_FREQUENCIES.size(), probe_frequencies.size());
    for (size_t i = 0; i < ALL_FREQUENCIES.size(); ++i) {
        EXPECT_EQ(static_cast<int>(ALL_FREQUENCIES[i]), static_cast<int>(i));
        EXPECT_EQ(FREQUENCY_TO_MEASURER_SETTINGS.at(ALL_FREQUENCIES[i]).probe_signal_frequency,
                  probe_frequencies[i]);
    }
    EXPECT_EQ(static_cast<int>(ALL_VOLTAGES.back()), 3);
    EXPECT_EQ(VOLTAGE_TO_MAX_VOLTAGE.at(ALL_VOLTAGES.back()), 1.2);
    EXPECT_EQ(static_cast<int>(ALL_CURRENTS.back()), 2);
    EXPECT_EQ(static_cast<int>(CurveState::FROZEN), 1);
}

TEST(Modes, SettingsFromModes) {
    const core::MeasurementSettings s = settings_from_modes(
        Frequency::FREQUENCY_100KHZ, Voltage::VOLTAGE_12V, Current::CURRENT_25MA);
    // At 100 kHz a period has 20 points, hence 20 × 100000 = 2000000 samples per second.
    EXPECT_EQ(s.sampling_rate, 2000000);
    EXPECT_EQ(s.probe_signal_frequency, 100000);
    EXPECT_EQ(s.max_voltage, 12.0);
    EXPECT_EQ(s.internal_resistance, 475.0);
    EXPECT_FALSE(s.precharge_delay.has_value());
}

TEST(Modes, HundredPointsPerPeriodExceptAtHundredKilohertz) {
    for (const Frequency f : ALL_FREQUENCIES) {
        const FrequencySettings& s = FREQUENCY_TO_MEASURER_SETTINGS.at(f);
        // For 10 Hz this gives 100 × 10 = 1000; the same 100 points at 100 kHz would need ten
        // million samples per second.
        const int points = f == Frequency::FREQUENCY_100KHZ ? 20 : 100;
        EXPECT_EQ(s.discretization_frequency, points * s.probe_signal_frequency);
    }
}

// Stored settings come back to the modes that made them, for every combination.
TEST(Modes, EverySettingMapsBackToItsMode) {
    for (const Frequency f : ALL_FREQUENCIES) {
        for (const Voltage v : ALL_VOLTAGES) {
            for (const Current c : ALL_CURRENTS) {
                const core::MeasurementSettings s = settings_from_modes(f, v, c);
                EXPECT_EQ(frequency_from_value(s.probe_signal_frequency), f);
                EXPECT_EQ(voltage_from_value(s.max_voltage), v);
                EXPECT_EQ(current_from_resistance(s.internal_resistance), c);
            }
        }
    }
}

TEST(Modes, IntegerKeysFindTheirMode) {
    // The integer converts to a double without loss, so it equals the stored key exactly.
    EXPECT_EQ(current_from_resistance(4750), Current::CURRENT_2_5MA);
    EXPECT_EQ(CURRENT_VALUES.at(4750), Current::CURRENT_2_5MA);
    EXPECT_EQ(frequency_from_value(1), Frequency::FREQUENCY_1HZ);
    EXPECT_EQ(voltage_from_value(12), Voltage::VOLTAGE_12V);
}

TEST(Modes, ValuesWithoutAModeAreKeyErrors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // nextafter yields the doubles right beside 4750 and 475, which shows that there is no
    // tolerance at all. NaN needs its own check, because it is neither less nor greater than any
    // key and an ordered map would take it for a match.
    for (const double r : {std::nextafter(4750.0, 5000.0), std::nextafter(475.0, 0.0), 0.0, nan}) {
        EXPECT_THROW(current_from_resistance(r), KeyError) << r;
    }
    EXPECT_THROW(frequency_from_value(50.0), KeyError);
    EXPECT_THROW(frequency_from_value(nan), KeyError);
    EXPECT_THROW(voltage_from_value(3.3000001), KeyError);
    EXPECT_THROW(voltage_from_value(nan), KeyError);
}

TEST(Modes, PlotBordersPerMode) {
    EXPECT_EQ(CURRENT_TO_MIN_BORDER.at(Current::CURRENT_250UA), 0.05);
    EXPECT_EQ(CURRENT_TO_MIN_BORDER.at(Current::CURRENT_25MA), 5.0);
    EXPECT_EQ(VOLTAGE_TO_MIN_BORDER.at(Voltage::VOLTAGE_1_2V), 0.4);
    EXPECT_EQ(VOLTAGE_TO_MIN_BORDER.at(Voltage::VOLTAGE_12V), 4.0);
    // Equal sizes reveal a mode that was added without a plot border.
    EXPECT_EQ(CURRENT_TO_MIN_BORDER.size(), ALL_CURRENTS.size());
    EXPECT_EQ(VOLTAGE_TO_MIN_BORDER.size(), ALL_VOLTAGES.size());
}

}  // namespace
}  // namespace tarvel::appcore
