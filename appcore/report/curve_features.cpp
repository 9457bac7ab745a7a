/*
 * Reduces a measured current-voltage loop to a few figures and measures how far two loops lie
 * apart. finite_points filters the samples first, and the functions taking its point list do not
 * test for finite values again. Where neighbours matter, the index k + 1 wraps round, so the last
 * point joins the first. Distances are taken on coordinates divided by a voltage and a current
 * scale, which makes the two axes addable, so neither scale may be zero. first_harmonic depends on
 * the sampling order instead, reading the points as even time steps.
 */
#include "appcore/report/curve_features.h"

#include <algorithm>
#include <cmath>

namespace tarvel::appcore::report {
namespace {

// A point and a loop scaled to units of the full scale on each axis.
struct Scaled {
    double v;
    double i;
};

// The shift is in volts and is added before scaling: 0.5 V moved by 0.1 V on a 12 V scale becomes
// 0.05.
std::vector<Scaled> scaled(const CurvePoints& points, double shift, double volts, double amperes) {
    std::vector<Scaled> result;
    result.reserve(points.size());
    for (const auto& [v, i] : points) {
        result.push_back({(v + shift) / volts, i / amperes});
    }
    return result;
}

double squared_distance_to_segment(const Scaled& p, const Scaled& a, const Scaled& b) {
    const double dv = b.v - a.v;
    const double di = b.i - a.i;
    const double length = dv * dv + di * di;
    // Position of the nearest point along the segment, clamped so that it never leaves the ends.
    // For p (2, 1) and a segment from (0, 0) to (1, 0), t is 2, cut to 1, and the squared distance
    // is 2. A segment of zero length uses its start, avoiding a division by zero.
    const double t =
        length > 0 ? std::clamp(((p.v - a.v) * dv + (p.i - a.i) * di) / length, 0.0, 1.0) : 0.0;
    const double ev = p.v - (a.v + t * dv);
    const double ei = p.i - (a.i + t * di);
    return ev * ev + ei * ei;
}

// The squared distance from a point to the closed loop `to`.
double squared_distance_to_loop(const Scaled& p, const std::vector<Scaled>& to) {
    // Stays infinite when the loop is empty; a loop of one point gives the distance to that point.
    double nearest = INFINITY;
    for (std::size_t k = 0; k < to.size(); ++k) {
        nearest = std::min(nearest, squared_distance_to_segment(p, to[k], to[(k + 1) % to.size()]));
    }
    return nearest;
}

// Sum over the points of `from` of the squared distance to the closed loop `to`.
double squared_distances(const std::vector<Scaled>& from, const std::vector<Scaled>& to) {
    double sum = 0;
    for (const Scaled& p : from) {
        sum += squared_distance_to_loop(p, to);
    }
    return sum;
}

constexpr double PI = 3.14159265358979323846;

}  // namespace

CurvePoints finite_points(const core::IVCurve& curve) {
    CurvePoints points;
    // Only indices present in both vectors form a pair, so a longer vector loses its tail.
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
        // The wrap supplies the closing edge that the area sum needs; the other sums use only the
        // current point.
        const auto& [next_v, next_i] = points[(k + 1) % points.size()];
        features.peak_voltage = std::max(features.peak_voltage, std::abs(v));
        features.peak_current = std::max(features.peak_current, std::abs(i));
        vv += v * v;
        vi += v * i;
        ii += i * i;
        // Shoelace formula. The unit square (0,0), (1,0), (1,1), (0,1) adds 0, 1, 1, 0, which is 2
        // and halves to an area of 1. The sign follows the direction of travel, so lobes run in
        // opposite directions cancel each other.
        twice_area += v * next_i - next_v * i;
    }
    // Least-squares slope without an intercept: points (1, 2) and (2, 4) give 10 / 5 = 2. Without
    // any voltage the slope is reported as 0.
    features.conductance = vv > 0 ? vi / vv : 0;
    // Residual of the fit: sum (i - g v)^2 = ii - g vi.
    const double residual = std::max(0.0, ii - features.conductance * vi);
    features.line_deviation = ii > 0 ? std::sqrt(residual / ii) : 0;
    features.loop_area = std::abs(twice_area) / 2;
    return features;
}

bool ratio_changed(double ratio, double tolerance) {
    // Written as a negation so that NaN, which fails both comparisons, counts as changed. A
    // tolerance of 1.25 accepts ratios strictly between 0.8 and 1.25; the tolerance must exceed 1,
    // or nothing is accepted.
    return !(ratio < tolerance && ratio > 1 / tolerance);
}

std::optional<double> knee_voltage(const CurvePoints& points, double level) {
    double sum = 0;
    int crossings = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const auto& [v0, i0] = points[k];
        const auto& [v1, i1] = points[(k + 1) % points.size()];
        // A point exactly at the level counts as not below it, so passing through such a point is
        // one crossing, not two. The test also guarantees that i0 and i1 differ, which the
        // division below needs.
        if ((i0 < level) != (i1 < level)) {
            // Linear interpolation: from 0.6 V at 1 to 0.8 V at 3, level 2 is crossed at 0.7 V.
            sum += v0 + (v1 - v0) * (level - i0) / (i1 - i0);
            ++crossings;
        }
    }
    if (crossings == 0) {
        return std::nullopt;
    }
    return sum / crossings;
}

double loop_distance(const CurvePoints& reference, const CurvePoints& test, double shift,
                     double volts, double amperes) {
    const std::vector<Scaled> ref = scaled(reference, shift, volts, amperes);
    const std::vector<Scaled> tst = scaled(test, 0, volts, amperes);
    // Both directions are summed because one alone would miss a stretch of one curve that the
    // other never comes near. If just one curve is empty, the result is infinite.
    return std::sqrt((squared_distances(tst, ref) + squared_distances(ref, tst)) /
                     static_cast<double>(ref.size() + tst.size()));
}

std::optional<FirstHarmonic> first_harmonic(const CurvePoints& points, double volts,
                                            double amperes) {
    const std::size_t n = points.size();
    // With two points the turning factor is only 1 or -1, so it carries no phase.
    if (n < 3) {
        return std::nullopt;
    }
    double mean_v = 0;
    double mean_i = 0;
    std::complex<double> v1;
    std::complex<double> i1;
    // One turn of the unit circle in n steps, by multiplication rather than a sine and a
    // cosine per point: a report computes this for every pin.
    const std::complex<double> step = std::polar(1.0, -2 * PI / n);
    std::complex<double> turn = 1;
    for (std::size_t k = 0; k < n; ++k) {
        mean_v += points[k].first / n;
        mean_i += points[k].second / n;
        // First bin of a discrete Fourier transform. The mean need not be removed here, since a
        // constant sums to zero over the full turn, apart from rounding.
        v1 += points[k].first * turn;
        i1 += points[k].second * turn;
        turn *= step;
    }
    // V1 divides the admittance below; the negated test rejects NaN as well as zero.
    if (!(std::abs(v1) > 0)) {
        return std::nullopt;
    }
    // The harmonic's own sinusoids, compared point by point with the curve.
    double left_v = 0;
    double left_i = 0;
    double whole = 0;
    // The factor 2 / n turns the sum into an amplitude: voltages 1, 0, -1, 0 give V1 = 2 and an
    // amplitude of 1.
    const std::complex<double> v_at = v1 * (2.0 / n);
    const std::complex<double> i_at = i1 * (2.0 / n);
    // Restarted exactly at 1, because the n multiplications above leave a rounding error.
    turn = 1;
    for (std::size_t k = 0; k < n; ++k) {
        const double dv = (points[k].first - mean_v) / volts;
        const double di = (points[k].second - mean_i) / amperes;
        // The conjugate turns the opposite way to the analysis, rebuilding the sinusoid at sample
        // k. The mean is already taken off, so a constant offset does not count as distortion.
        const double ev = dv - (v_at * std::conj(turn)).real() / volts;
        const double ei = di - (i_at * std::conj(turn)).real() / amperes;
        turn *= step;
        left_v += ev * ev;
        left_i += ei * ei;
        whole += dv * dv + di * di;
    }
    // The harmonic of amplitude 2|X1|/n has the RMS |X1| sqrt(2) / n.
    const auto error = [n](double left, double harmonic_rms) {
        // With left = 1, n = 100 and a harmonic RMS of 0.5, the residual RMS is 0.1, its ratio 0.2
        // and the error 0.02. An axis without a harmonic gets infinity.
        return harmonic_rms > 0 ? std::sqrt(left / n) / harmonic_rms / std::sqrt(double(n))
                                : INFINITY;
    };
    return FirstHarmonic{i1 / v1, whole > 0 ? std::sqrt((left_v + left_i) / whole) : 0.0,
                         error(left_v, std::abs(v1) * std::sqrt(2.0) / n / volts),
                         error(left_i, std::abs(i1) * std::sqrt(2.0) / n / amperes)};
}

std::pair<double, double> farthest_point(const CurvePoints& reference, const CurvePoints& test,
                                         double volts, double amperes) {
    const std::vector<Scaled> ref = scaled(reference, 0, volts, amperes);
    // `test` must hold at least one point. The result stays in volts and amperes; only the
    // comparison is scaled.
    std::pair<double, double> farthest = test.front();
    // Below any squared distance, so the first point is taken, and the strict comparison then
    // keeps the earliest of equals.
    double distance = -1;
    for (const auto& point : test) {
        const double d =
            squared_distance_to_loop({point.first / volts, point.second / amperes}, ref);
        if (d > distance) {
            distance = d;
            farthest = point;
        }
    }
    return farthest;
}

}  // namespace tarvel::appcore::report
