/*
 * Checks the two steps that turn a raw curve into a delivered one: resampling to a fixed number of
 * points and circular smoothing. Resampling drops the first input point and returns a new curve,
 * so it is compared with functions whose values are known between the samples. Smoothing changes
 * its argument in place and treats the samples as a closed loop, so a single impulse shows where
 * the window reaches. Unusable input has to raise a ValueError, and a rejected smoothing has to
 * leave the curve as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/errors.h"
#include "core/ivmeasurer/curve_processing.h"
#include "tests/support/sine_curve.h"

namespace tarvel::core {
namespace {

using test::sine_curve;

// An interpolation that is exact for cubics must return these values between the samples as well,
// so no reference data is needed. A spline with zero curvature forced at its ends would fail,
// because neither cubic has zero curvature at the first or last point used.
double voltage_cubic(double x) {
    return 0.002 * x * x * x - 0.15 * x * x + 1.5 * x - 3.0;
}
double current_cubic(double x) {
    return 1e-3 * (-0.001 * x * x * x + 0.05 * x * x + 0.2 * x + 1.0);
}

// A curve whose point k lies on the two cubics at k; point 0 is off them, since it is dropped.
IVCurve cubic_curve(int points) {
    // Far from the cubics at 0, which give -3 V and 1 mA, so a resampler that used point 0 would
    // miss the tolerances clearly.
    std::vector<double> currents{42.0};
    std::vector<double> voltages{-42.0};
    for (int k = 1; k < points; ++k) {
        currents.push_back(current_cubic(k));
        voltages.push_back(voltage_cubic(k));
    }
    // The constructor takes the currents first and the voltages second.
    return IVCurve(currents, voltages);
}

TEST(InterpolateCurve, ReproducesCubicsAtEveryParameter) {
    struct Case {
        int points;
        int final_points;
    };
    // Five points is the smallest input accepted. The other pairs cover more, equally many and
    // fewer output points than input points.
    for (const Case c : {Case{5, 9}, Case{6, 100}, Case{20, 100}, Case{100, 100}, Case{100, 37}}) {
        SCOPED_TRACE(testing::Message() << c.points << " -> " << c.final_points);
        const IVCurve input = cubic_curve(c.points);
        const IVCurve output = interpolate_curve(input, c.final_points);
        ASSERT_EQ(output.voltages.size(), static_cast<std::size_t>(c.final_points));
        ASSERT_EQ(output.currents.size(), static_cast<std::size_t>(c.final_points));
        // Dropping point 0 leaves points - 1 samples at parameters 0 to points - 2. Five points
        // give a span of 3, so nine outputs are 0.375 apart and output 1 lies at cubic argument
        // 1.375.
        const double span = c.points - 2;
        // Single precision relative to the largest sample.
        const double v_tol = 1e-6 * std::abs(voltage_cubic(c.points - 1));
        // The absolute value matters because the last sample can be negative: with 20 points the
        // voltage cubic ends at -14.932, which gives the voltages a tolerance of about 1.5e-5.
        const double i_tol = 1e-6 * std::abs(current_cubic(c.points - 1));
        for (int i = 0; i < c.final_points; ++i) {
            // Multiplying by the floating-point span first keeps the division from being an
            // integer one, which would give 0 for all but the last point.
            const double t = static_cast<float>(span * i / (c.final_points - 1));
            // Tail sample t is input point t + 1.
            EXPECT_NEAR(output.voltages[i], voltage_cubic(t + 1), v_tol);
            EXPECT_NEAR(output.currents[i], current_cubic(t + 1), i_tol);
        }
        EXPECT_EQ(input, cubic_curve(c.points));
    }
}

// Pins both ends of the output: it starts at input point 1, not 0, and reaches the last point even
// when input and output have equally many points.
TEST(InterpolateCurve, SpansSecondToLastInputPoint) {
    for (const int points : {100, 20}) {
        SCOPED_TRACE(points);
        const IVCurve input = sine_curve(points);
        const IVCurve output = interpolate_curve(input, 100);
        ASSERT_EQ(output.voltages.size(), 100u);
        // To single precision of the amplitudes (0.8 V, 1 mA).
        EXPECT_NEAR(output.voltages.front(), input.voltages[1], 1e-7);
        EXPECT_NEAR(output.currents.front(), input.currents[1], 1e-10);
        EXPECT_NEAR(output.voltages.back(), input.voltages.back(), 1e-7);
        EXPECT_NEAR(output.currents.back(), input.currents.back(), 1e-10);
    }
}

TEST(InterpolateCurve, RejectsTooFewPointsAndBrokenCurves) {
    for (const int points : {2, 3, 4}) {
        SCOPED_TRACE(points);
        const IVCurve input(std::vector<double>(points, 1.0), std::vector<double>(points, 2.0));
        try {
            interpolate_curve(input, 100);
            ADD_FAILURE() << "no error";
        } catch (const ValueError& e) {
            EXPECT_NE(e.message().find("at least 5 curve points"), std::string::npos);
            // The message has to carry the actual count, so the three rejected sizes can be told
            // apart.
            EXPECT_NE(e.message().find("got " + std::to_string(points)), std::string::npos);
        }
    }
    // Cleared by hand so that both arrays are empty whatever a default curve holds.
    IVCurve emptied;
    emptied.currents.clear();
    emptied.voltages.clear();
    EXPECT_THROW(interpolate_curve(emptied, 100), ValueError);
    IVCurve uneven = sine_curve(10);
    // Leaves 9 currents against 10 voltages, which cannot be paired.
    uneven.currents.pop_back();
    EXPECT_THROW(interpolate_curve(uneven, 100), ValueError);
    // One output point cannot sit on both ends of the span, so at least two are required.
    EXPECT_THROW(interpolate_curve(sine_curve(10), 1), ValueError);
    EXPECT_THROW(interpolate_curve(sine_curve(10), -5), ValueError);
}

TEST(InterpolateCurve, NanSamplesDoNotBreakIt) {
    IVCurve input = sine_curve(10);
    // The NaN is in the voltages alone. A NaN among the currents would mean that the two arrays
    // are not interpolated independently.
    input.voltages[4] = std::numeric_limits<double>::quiet_NaN();
    const IVCurve output = interpolate_curve(input, 50);
    EXPECT_EQ(output.voltages.size(), 50u);
    EXPECT_FALSE(std::isnan(output.currents[10]));
}

TEST(SmoothCurve, CircularMeanInPlace) {
    struct Case {
        int kernel;
        std::vector<double> expected;
    };
    // With one non-zero sample, a result is 10 / kernel times the number of window positions that
    // fall on index 2. For kernel 5, index 0 averages indices 4, 5, 0, 1, 2 and gives 2, while
    // index 5 averages 3, 4, 5, 0, 1 and gives 0. For kernel 7, index 5 meets index 2 at both ends
    // of its window, hence 20/7.
    const std::vector<double> impulse{0, 0, 10, 0, 0, 0};
    const std::vector<Case> cases{
        {5, {2, 2, 2, 2, 2, 0}},
        {1, impulse},
        {3, {0, 10.0 / 3, 10.0 / 3, 10.0 / 3, 0, 0}},
        // A window longer than the loop wraps around it more than once.
        {7, {10.0 / 7, 10.0 / 7, 10.0 / 7, 10.0 / 7, 10.0 / 7, 20.0 / 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kernel);
        IVCurve curve(impulse, impulse);
        IVCurve& result = smooth_curve(curve, c.kernel);
        // The returned reference is the argument itself, so callers may chain the call but must
        // not expect a copy.
        EXPECT_EQ(&result, &curve);
        ASSERT_EQ(curve.voltages.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_DOUBLE_EQ(curve.voltages[i], c.expected[i]) << i;
            EXPECT_DOUBLE_EQ(curve.currents[i], c.expected[i]) << i;
        }
    }
}

TEST(SmoothCurve, RejectsBadKernelsLeavingTheCurveUntouched) {
    // Even sizes have no centre sample. -3 is odd, so parity alone does not cover it. The kernel
    // must be checked before the first sample is written, as the comparison below shows.
    for (const int kernel : {4, 0, -3}) {
        SCOPED_TRACE(kernel);
        IVCurve curve = sine_curve(10);
        EXPECT_THROW(smooth_curve(curve, kernel), ValueError);
        EXPECT_EQ(curve, sine_curve(10));
    }
    IVCurve curve;
    try {
        smooth_curve(curve, 4);
        ADD_FAILURE() << "no error";
    } catch (const ValueError& e) {
        EXPECT_EQ(e.message(), "kernel_size should be odd");
    }
}

// Wrapping an index around a loop of length zero would take a remainder by zero, so empty arrays
// have to be handled before that.
TEST(SmoothCurve, EmptyArraysStayEmpty) {
    IVCurve curve;
    curve.currents.clear();
    curve.voltages.clear();
    smooth_curve(curve, 5);
    EXPECT_TRUE(curve.voltages.empty());
}

}  // namespace
}  // namespace tarvel::core
