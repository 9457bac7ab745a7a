/*
 * Checks how two current-voltage curves are scored against each other and how a score becomes a
 * whole percentage. The noise thresholds depend on the pair of voltage and current modes, so the
 * first test pins the lookup itself and the second scores the same two curves under different
 * modes. The last two cover absent curves and scores that have no percentage.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/oscilloscope/compare_ivc.h"
#include "core/errors.h"
#include "tests/platform/rodez/probe_curves.h"

namespace tarvel::app {
namespace {

using test::Component;

core::IVCurve diode(int points) {
    const test::ProbeCurve curve = test::probe_curve(Component::DIODE, points);
    return core::IVCurve(curve.currents, curve.voltages);
}

struct ThresholdCase {
    Voltage voltage;
    Current current;
    double volts;
    double amperes;
};

TEST(CompareIvc, ThresholdsFollowTheModes) {
    // The two thresholds follow the pair, not one mode alone: at 5 V the voltage threshold is 0.6
    // at 25 mA but 0.3 at 2.5 mA.
    const ThresholdCase cases[] = {
        {Voltage::VOLTAGE_5V, Current::CURRENT_25MA, 0.6, 0.008},
        {Voltage::VOLTAGE_5V, Current::CURRENT_2_5MA, 0.3, 0.0005},
        {Voltage::VOLTAGE_1_2V, Current::CURRENT_250UA, 0.3, 0.00005},
        {Voltage::VOLTAGE_12V, Current::CURRENT_250UA, 0.6, 0.00005},
        {Voltage::VOLTAGE_3_3V, Current::CURRENT_25MA, 0.3, 0.008},
        // A pair no table holds takes both defaults.
        {static_cast<Voltage>(42), Current::CURRENT_2_5MA, 0.6, 0.0002},
    };
    for (const ThresholdCase& c : cases) {
        const NoiseThresholds noise = noise_thresholds(c.voltage, c.current);
        // Compared without a tolerance, so a threshold must be the same double as the literal in
        // the table above.
        EXPECT_EQ(noise.voltage, c.volts) << static_cast<int>(c.voltage);
        EXPECT_EQ(noise.current, c.amperes) << static_cast<int>(c.current);
    }
    // Walks the full product of the modes, so a mode added to a list without an entry in both
    // tables fails here instead of quietly taking the defaults.
    for (const Voltage voltage : ALL_VOLTAGES) {
        for (const Current current : ALL_CURRENTS) {
            EXPECT_EQ(VOLTAGE_THRESHOLDS.count({voltage, current}), 1u);
            EXPECT_EQ(CURRENT_THRESHOLDS.count({voltage, current}), 1u);
        }
    }
}

TEST(CompareIvc, EveryComparisonUsesTheThresholdsOfItsModes) {
    // An open circuit and the same with a 0.2 mA leak: within 0.5 mA of noise, beyond 50 uA.
    const test::ProbeCurve open = test::probe_curve(Component::OPEN, 100);
    std::vector<double> leaking = open.currents;
    for (double& c : leaking) {
        c += 0.0002;
    }
    const core::IVCurve reference(open.currents, open.voltages);
    const core::IVCurve test(leaking, open.voltages);
    EXPECT_EQ(compare_ivc(reference, test, Voltage::VOLTAGE_5V, Current::CURRENT_2_5MA), 0.0);
    EXPECT_GT(compare_ivc(reference, test, Voltage::VOLTAGE_5V, Current::CURRENT_250UA), 0.5);
    EXPECT_EQ(compare_ivc(test, reference, Voltage::VOLTAGE_12V, Current::CURRENT_25MA), 0.0);
    // Curves of 100 and 20 points, each passed with its own count.
    EXPECT_EQ(compare_ivc(diode(100), diode(20), Voltage::VOLTAGE_5V, Current::CURRENT_2_5MA), 0.0);
}

TEST(CompareIvc, AnAbsentCurveCannotBeCompared) {
    const core::IVCurve curve = diode(20);
    // Each side is left out in turn, since a check of the first argument alone would pass one of
    // the two calls.
    EXPECT_THROW(compare_ivc(std::nullopt, curve, Voltage::VOLTAGE_5V, Current::CURRENT_25MA),
                 ValueError);
    EXPECT_THROW(compare_ivc(curve, std::nullopt, Voltage::VOLTAGE_5V, Current::CURRENT_25MA),
                 ValueError);
}

TEST(CompareIvc, ThePercentageIsTruncatedTowardZero) {
    // The percentage is cut, not rounded: 0.1599 gives 15.99 and so 15, and -0.005 gives -0.5 and
    // so 0. NaN and infinity have no integer value and come back as an empty optional.
    const std::pair<double, std::optional<int>> cases[] = {{0.0, 0},
                                                           {0.1599, 15},
                                                           {0.999, 99},
                                                           {1.0, 100},
                                                           {-1.0, -100},
                                                           {-0.005, 0},
                                                           {std::nan(""), std::nullopt},
                                                           {INFINITY, std::nullopt}};
    for (const auto& [score, percent] : cases) {
        EXPECT_EQ(score_percent(score), percent) << score;
    }
}

}  // namespace
}  // namespace tarvel::app
