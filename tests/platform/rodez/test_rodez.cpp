/*
 * Checks the score that CompareIVC gives to two voltage-current curves: 0 for curves equal within
 * the noise, up to 1 for the most different, NaN when neither has a usable point. The tests build
 * synthetic curves with probe_curve, some then scaled, disturbed or damaged, and compare them
 * mostly through score. The noise amplitudes are state inside the library, set by SetMinVarVC and
 * read by the next comparison, so they have to be set before CompareIVC is called. After a few
 * reference values the tests check general properties, and random curves at the end check symmetry
 * and bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "rodez.h"
#include "tests/platform/rodez/probe_curves.h"

namespace tarvel::test {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Noise amplitudes in volts and amperes: differences up to these sizes are not to count. TIGHT is
// 0.05 V and 0.05 mA.
struct Sigma {
    double v;
    double c;
};
// The thresholds of the 5 V / 2.5 mA mode and a tight pair.
constexpr Sigma WIDE{0.3, 0.5e-3};
constexpr Sigma TIGHT{0.05, 0.05e-3};

// Sets the amplitudes before each comparison, so no result depends on what an earlier test left in
// the library. The curves come by value, which gives writable data() pointers and keeps the
// caller's curves unchanged. The point count is taken from the voltages, so the currents must be
// at least as long.
double score(ProbeCurve a, ProbeCurve b, Sigma sigma) {
    SetMinVarVC(sigma.v, sigma.c);
    return CompareIVC(a.voltages.data(), a.currents.data(), static_cast<int>(a.voltages.size()),
                      b.voltages.data(), b.currents.data(), static_cast<int>(b.voltages.size()));
}

ProbeCurve resistor(double ohms, int n = 100) {
    return probe_curve(Component::RESISTOR, n, ohms);
}

// One tolerance serves both scores. With 0.0, as for the identical curves, EXPECT_NEAR accepts
// nothing but the exact value.
struct Reference {
    const char* name;
    ProbeCurve first;
    ProbeCurve second;
    double wide;   // expected score at WIDE
    double tight;  // expected score at TIGHT
    double tolerance;
};

TEST(Rodez, ReferenceValuesOfAFiveVoltProbe) {
    const std::vector<Reference> cases = {
        {"identical", resistor(1000), resistor(1000), 0.0, 0.0, 0.0},
        {"100 ohm against 1000 ohm", resistor(100), resistor(1000), 0.66, 0.93, 0.01},
        {"open against short", probe_curve(Component::OPEN, 100),
         probe_curve(Component::SHORT, 100), 0.93, 0.975, 0.005},
        {"diode 100 against 20 points", probe_curve(Component::DIODE, 100),
         probe_curve(Component::DIODE, 20), 0.0, 0.045, 0.005},
    };
    for (const Reference& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(score(c.first, c.second, WIDE), c.wide, c.tolerance);
        EXPECT_NEAR(score(c.first, c.second, TIGHT), c.tight, c.tolerance);
    }
}

TEST(Rodez, ACurveWithItselfOrWithinTheNoiseScoresExactlyZero) {
    // The fixed seed repeats the same noise in every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const std::vector<ProbeCurve> curves = {resistor(0.0),
                                            resistor(47.0),
                                            resistor(1e6),
                                            probe_curve(Component::OPEN, 100),
                                            probe_curve(Component::DIODE, 100),
                                            probe_curve(Component::DIODE, 20),
                                            probe_curve(Component::DIODE, 3),
                                            probe_curve(Component::DIODE, 1)};
    for (const ProbeCurve& curve : curves) {
        for (const Sigma sigma : {Sigma{0.0, 0.0}, TIGHT, WIDE}) {
            EXPECT_EQ(score(curve, curve, sigma), 0.0);
        }
        // Moves each coordinate by at most 0.9 of the TIGHT amplitude, that is 0.045 V and 0.045
        // mA. This stays inside the noise, so the score has to be exactly 0 and not just small.
        ProbeCurve noisy = curve;
        for (std::size_t i = 0; i < noisy.voltages.size(); ++i) {
            noisy.voltages[i] += 0.9 * TIGHT.v * unit(random);
            noisy.currents[i] += 0.9 * TIGHT.c * unit(random);
        }
        EXPECT_EQ(score(curve, noisy, TIGHT), 0.0);
        // The same disturbance must count once the amplitudes are zero; otherwise the zero above
        // could come from a score that ignores small changes altogether.
        EXPECT_GT(score(curve, noisy, Sigma{0.0, 0.0}), 0.0);
    }
}

TEST(Rodez, AnotherPhaseOrFewerPointsOfTheSameLoopScoreAboutZero) {
    // The others trace the same loop but are sampled at other places, so their points do not
    // coincide with these. A small score is therefore allowed, with a narrower limit at WIDE
    // (0.01) than at TIGHT (0.05).
    const ProbeCurve diode = probe_curve(Component::DIODE, 100);
    const std::vector<ProbeCurve> others = {
        probe_curve(Component::DIODE, 100, 0.0, 5.0, 4750.0, 1.0),
        probe_curve(Component::DIODE, 100, 0.0, 5.0, 4750.0, 3.3),
        probe_curve(Component::DIODE, 20),
        probe_curve(Component::DIODE, 20, 0.0, 5.0, 4750.0, 0.5),
    };
    for (const ProbeCurve& other : others) {
        EXPECT_LT(score(diode, other, TIGHT), 0.05);
        EXPECT_LT(score(diode, other, WIDE), 0.01);
    }
}

TEST(Rodez, ScoreNeverFallsAsTheResistorMovesAway) {
    const ProbeCurve reference = resistor(1000);
    for (const Sigma sigma : {TIGHT, WIDE}) {
        for (const double factor : {1.25, 0.8}) {
            double previous = 0.0;
            // Starts at the reference itself, then moves away in equal ratios: upwards to about
            // 808 kOhm, downwards to about 1.24 ohm, 31 values either way.
            for (double ohms = 1000; ohms > 1.0 && ohms < 1e6; ohms *= factor) {
                const double s = score(reference, resistor(ohms), sigma);
                EXPECT_GE(s, previous) << ohms << " ohm";
                previous = s;
            }
            // A score stuck at 0 would pass the comparisons in the loop, so the far end must also
            // be clearly different.
            EXPECT_GT(previous, 0.5);
        }
    }
}

TEST(Rodez, ScoreNeverRisesAsTheNoiseGrows) {
    const std::vector<std::pair<ProbeCurve, ProbeCurve>> pairs = {
        {resistor(100), resistor(1000)},
        {probe_curve(Component::OPEN, 100), probe_curve(Component::SHORT, 100)},
        {probe_curve(Component::DIODE, 100), probe_curve(Component::DIODE, 20)},
        {probe_curve(Component::DIODE, 100), resistor(300, 20)},
    };
    for (const auto& [a, b] : pairs) {
        double previous = 1.0;
        // The added 0.01 is what gets k away from zero: 0, 0.01, 0.025, 0.0475 and so on. The last
        // k is about 757, which makes the voltage amplitude about 38 V, far beyond a 5 V probe, so
        // even open against short must end at exactly 0.
        for (double k = 0.0; k < 1000.0; k = k * 1.5 + 0.01) {
            const double s = score(a, b, Sigma{k * TIGHT.v, k * TIGHT.c});
            EXPECT_LE(s, previous) << "noise factor " << k;
            previous = s;
        }
        EXPECT_EQ(previous, 0.0);
    }
}

TEST(Rodez, ScalingVoltagesAndTheirNoiseTogetherKeepsTheScore) {
    const ProbeCurve a = probe_curve(Component::DIODE, 100);
    const ProbeCurve b = resistor(800, 20);
    const double expected = score(a, b, TIGHT);
    // Makes sure the comparisons below are not merely 0 against 0.
    EXPECT_GT(expected, 0.1);
    // Voltages count relative to their amplitude, so a common factor cancels out. The extreme
    // factors would expose a fixed voltage limit or epsilon in the calculation.
    for (const double k : {1e-6, 0.37, 3.0, 1e9}) {
        ProbeCurve sa = a;
        ProbeCurve sb = b;
        for (double& v : sa.voltages) {
            v *= k;
        }
        for (double& v : sb.voltages) {
            v *= k;
        }
        EXPECT_NEAR(score(sa, sb, Sigma{TIGHT.v * k, TIGHT.c}), expected, 1e-12) << k;
    }
}

TEST(Rodez, EmptyAndUnreadableCurves) {
    const ProbeCurve empty;
    const ProbeCurve curve = resistor(1000);
    // Each of the three points has one coordinate that is not finite, so none is usable and the
    // curve behaves like an empty one.
    const ProbeCurve not_finite{{NaN, INF, 1.0}, {0.0, 1.0, -INF}};
    EXPECT_TRUE(std::isnan(score(empty, empty, WIDE)));
    EXPECT_EQ(score(curve, empty, WIDE), 1.0);
    EXPECT_EQ(score(empty, curve, WIDE), 1.0);
    EXPECT_EQ(score(not_finite, curve, WIDE), 1.0);
    EXPECT_TRUE(std::isnan(score(not_finite, not_finite, WIDE)));
    EXPECT_TRUE(std::isnan(score(not_finite, empty, WIDE)));

    // Called directly from here on, because score takes the count from the vector and could not
    // pass a negative count or null arrays. Either is treated as a curve without points: 1 against
    // a real curve, NaN when both sides are like that.
    ProbeCurve copy = curve;
    SetMinVarVC(WIDE.v, WIDE.c);
    EXPECT_EQ(CompareIVC(copy.voltages.data(), copy.currents.data(), -5, copy.voltages.data(),
                         copy.currents.data(), 100),
              1.0);
    EXPECT_EQ(CompareIVC(nullptr, nullptr, 100, copy.voltages.data(), copy.currents.data(), 100),
              1.0);
    EXPECT_TRUE(std::isnan(CompareIVC(nullptr, nullptr, 0, nullptr, nullptr, -1)));

    // Points that are not finite are left out; the rest is compared.
    ProbeCurve holed = curve;
    // One hole in each array, at different indexes: both points drop out whole, and the remaining
    // 98 still match the full curve.
    holed.voltages[10] = NaN;
    holed.currents[50] = INF;
    EXPECT_EQ(score(holed, curve, TIGHT), 0.0);
}

TEST(Rodez, InvalidNoiseAmplitudesCountAsZero) {
    const ProbeCurve a = resistor(900);
    const ProbeCurve b = resistor(1000);
    const double plain = score(a, b, Sigma{0.0, 0.0});
    EXPECT_GT(plain, 0.0);
    // The results are compared exactly: a bad amplitude must act as 0 itself, not as some small
    // replacement.
    for (const double bad : {NaN, INF, -INF, -0.1}) {
        EXPECT_EQ(score(a, b, Sigma{bad, bad}), plain);
    }
}

// Random curves, sizes and noise, with not-finite and huge values mixed in.
TEST(Rodez, FuzzedScoresAreSymmetricBoundedAndNaNOnlyWithoutPoints) {
    std::mt19937 random(20240301);
    std::uniform_int_distribution<int> size(0, 40);
    std::uniform_int_distribution<int> kind(0, 19);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // Four of the 20 kinds are special, so about one value in five is NaN, infinite, huge or
    // exactly zero. Squaring a number near 1e300 overflows a double, yet the score must still lie
    // between 0 and 1.
    const auto value = [&](double magnitude) {
        switch (kind(random)) {
            case 0:
                return NaN;
            case 1:
                return unit(random) > 0 ? INF : -INF;
            case 2:
                return unit(random) * 1e300;
            case 3:
                return 0.0;
            default:
                return unit(random) * magnitude;
        }
    };
    const auto random_curve = [&](double volts, double amps) {
        ProbeCurve c;
        const int n = size(random);
        for (int i = 0; i < n; ++i) {
            c.voltages.push_back(value(volts));
            c.currents.push_back(value(amps));
        }
        return c;
    };
    for (int round = 0; round < 3000; ++round) {
        const ProbeCurve a = random_curve(5.0, 5e-3);
        const ProbeCurve b = random_curve(5.0, 5e-3);
        // The amplitudes come from the same generator, so they may also be negative, huge or not
        // finite.
        const Sigma sigma{value(0.3), value(5e-4)};
        const double ab = score(a, b, sigma);
        const double ba = score(b, a, sigma);
        // A point is usable if both of its coordinates are finite; one bad coordinate discards the
        // pair.
        const auto has_points = [](const ProbeCurve& c) {
            for (std::size_t i = 0; i < c.voltages.size(); ++i) {
                if (std::isfinite(c.voltages[i]) && std::isfinite(c.currents[i])) {
                    return true;
                }
            }
            return false;
        };
        if (!has_points(a) && !has_points(b)) {
            EXPECT_TRUE(std::isnan(ab) && std::isnan(ba)) << "round " << round;
            // NaN is not equal to itself, so the symmetry check below would fail for this round.
            continue;
        }
        EXPECT_EQ(ab, ba) << "round " << round;
        EXPECT_GE(ab, 0.0) << "round " << round;
        EXPECT_LE(ab, 1.0) << "round " << round;
        if (has_points(a)) {
            EXPECT_EQ(score(a, a, sigma), 0.0) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace tarvel::test
