#include "appcore/report/curve_features.h"

#include <algorithm>
#include <cmath>

namespace tarvel::appcore::report {
namespace {

// Samples over the common voltage range when comparing curves read as functions.
constexpr int SHIFT_SAMPLES = 64;

// Current at voltage v on points sorted by voltage, linear between neighbours.
double current_at(const CurvePoints& sorted, double v) {
    const auto upper = std::upper_bound(
        sorted.begin(), sorted.end(), v,
        [](double value, const std::pair<double, double>& p) { return value < p.first; });
    if (upper == sorted.begin()) {
        return sorted.front().second;
    }
    if (upper == sorted.end()) {
        return sorted.back().second;
    }
    const auto& [v1, i1] = *upper;
    const auto& [v0, i0] = *(upper - 1);
    return v1 > v0 ? i0 + (i1 - i0) * (v - v0) / (v1 - v0) : i0;
}

CurvePoints sorted_by_voltage(CurvePoints points) {
    std::sort(points.begin(), points.end());
    return points;
}

}  // namespace

CurvePoints finite_points(const core::IVCurve& curve) {
    CurvePoints points;
    const std::size_t n = std::min(curve.voltages.size(), curve.currents.size());
    points.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        if (std::isfinite(curve.voltages[k]) && std::isfinite(curve.currents[k])) {
            points.emplace_back(curve.voltages[k], curve.currents[k]);
        }
    }
    return points;
}

CurveFeatures curve_features(const CurvePoints& points) {
    CurveFeatures features;
    double vv = 0;
    double vi = 0;
    double ii = 0;
    double twice_area = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const auto& [v, i] = points[k];
        const auto& [next_v, next_i] = points[(k + 1) % points.size()];
        features.peak_voltage = std::max(features.peak_voltage, std::abs(v));
        features.peak_current = std::max(features.peak_current, std::abs(i));
        vv += v * v;
        vi += v * i;
        ii += i * i;
        twice_area += v * next_i - next_v * i;
    }
    features.conductance = vv > 0 ? vi / vv : 0;
    // Residual of the fit: sum (i - g v)^2 = ii - g vi.
    const double residual = std::max(0.0, ii - features.conductance * vi);
    features.line_deviation = ii > 0 ? std::sqrt(residual / ii) : 0;
    features.loop_area = std::abs(twice_area) / 2;
    return features;
}

std::optional<double> knee_voltage(const CurvePoints& points, double level) {
    double sum = 0;
    int crossings = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const auto& [v0, i0] = points[k];
        const auto& [v1, i1] = points[(k + 1) % points.size()];
        if ((i0 < level) != (i1 < level)) {
            sum += v0 + (v1 - v0) * (level - i0) / (i1 - i0);
            ++crossings;
        }
    }
    if (crossings == 0) {
        return std::nullopt;
    }
    return sum / crossings;
}

std::optional<double> shifted_difference(const CurvePoints& reference, const CurvePoints& test,
                                         double shift) {
    if (reference.empty() || test.empty()) {
        return std::nullopt;
    }
    const CurvePoints ref = sorted_by_voltage(reference);
    const CurvePoints tst = sorted_by_voltage(test);
    const double low = std::max(ref.front().first + shift, tst.front().first);
    const double high = std::min(ref.back().first + shift, tst.back().first);
    if (!(high > low)) {
        return std::nullopt;
    }
    double sum = 0;
    for (int k = 0; k < SHIFT_SAMPLES; ++k) {
        const double v = low + (high - low) * k / (SHIFT_SAMPLES - 1);
        const double d = current_at(tst, v) - current_at(ref, v - shift);
        sum += d * d;
    }
    return std::sqrt(sum / SHIFT_SAMPLES);
}

}  // namespace tarvel::appcore::report
