#include "curve_score.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rodez {
namespace {

// Points per resampled loop.
constexpr int RESAMPLED = 64;
// The score reaches 1 - 1/e at this distance in normalised units.
constexpr double SCORE_SCALE = 0.15;
// Keeps the noise box from vanishing, so that rounding never parts a curve from itself.
constexpr double MIN_BOX = 1e-9;

double clean_amplitude(double sigma) {
    return std::isfinite(sigma) && sigma > 0.0 ? sigma : 0.0;
}

double axis_scale(double amplitude, double sigma) {
    const double scale = std::max(amplitude, sigma);
    return scale > 0.0 ? scale : 1.0;
}

// Excess of an offset beyond the noise half-width, squared.
double excess2(double offset, double box) {
    const double e = std::abs(offset) - box;
    return e > 0.0 ? e * e : 0.0;
}

// Exact minimum over t in [0, 1] of the squared excess of a + t (b - a) - p. The function is
// convex and quadratic between the points where an axis enters or leaves its box, so the
// minimiser of each piece, clamped to it, is a candidate and the best candidate is exact.
double segment_distance(const Point& p, const Point& a, const Point& b, const Point& box) {
    const double d[2] = {a.u - p.u, a.w - p.w};
    const double e[2] = {b.u - a.u, b.w - a.w};
    const double h[2] = {box.u, box.w};
    double cuts[6];
    int count = 0;
    cuts[count++] = 0.0;
    for (int k = 0; k < 2; ++k) {
        if (e[k] == 0.0) {
            continue;
        }
        for (const double side : {-h[k], h[k]}) {
            const double t = (side - d[k]) / e[k];
            if (t > 0.0 && t < 1.0) {
                // Insertion keeps the at most four cuts in order.
                int at = count++;
                for (; cuts[at - 1] > t; --at) {
                    cuts[at] = cuts[at - 1];
                }
                cuts[at] = t;
            }
        }
    }
    cuts[count++] = 1.0;

    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i + 1 < count; ++i) {
        const double lo = cuts[i];
        const double hi = cuts[i + 1];
        const double mid = 0.5 * (lo + hi);
        // On this piece an axis outside its box costs (d + t e - side)^2.
        double ee = 0.0;
        double ec = 0.0;
        for (int k = 0; k < 2; ++k) {
            const double x = d[k] + mid * e[k];
            if (std::abs(x) > h[k]) {
                const double c = d[k] - std::copysign(h[k], x);
                ee += e[k] * e[k];
                ec += e[k] * c;
            }
        }
        const double t = ee > 0.0 ? std::clamp(-ec / ee, lo, hi) : mid;
        const double value = excess2(d[0] + t * e[0], h[0]) + excess2(d[1] + t * e[1], h[1]);
        best = std::min(best, value);
        if (best == 0.0) {
            break;
        }
    }
    return best;
}

// g(p, C): the least squared excess of p from the closed polygon of C.
double loop_distance(const Point& p, const std::vector<Point>& loop, const Point& box) {
    const std::size_t n = loop.size();
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = loop[i];
        const Point& b = loop[i + 1 < n ? i + 1 : 0];
        // The segment's box widened by the noise box bounds its distance from below.
        const double gu = std::max({std::min(a.u, b.u) - p.u, p.u - std::max(a.u, b.u), 0.0});
        const double gw = std::max({std::min(a.w, b.w) - p.w, p.w - std::max(a.w, b.w), 0.0});
        if (excess2(gu, box.u) + excess2(gw, box.w) >= best) {
            continue;
        }
        best = std::min(best, segment_distance(p, a, b, box));
        if (best == 0.0) {
            break;
        }
    }
    return best;
}

// RESAMPLED points equally spaced by arc length along the closed polygon of the loop.
std::vector<Point> resample(const std::vector<Point>& loop) {
    const std::size_t n = loop.size();
    std::vector<double> at(n + 1, 0.0);  // arc length at each original point
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = loop[i];
        const Point& b = loop[i + 1 < n ? i + 1 : 0];
        at[i + 1] = at[i] + std::hypot(b.u - a.u, b.w - a.w);
    }
    const double length = at[n];
    std::vector<Point> points(RESAMPLED, loop.front());
    if (!(length > 0.0)) {
        return points;
    }
    std::size_t k = 0;
    for (int j = 1; j < RESAMPLED; ++j) {
        const double s = length * j / RESAMPLED;
        while (k + 1 < n && at[k + 1] <= s) {
            ++k;
        }
        const Point& a = loop[k];
        const Point& b = loop[k + 1 < n ? k + 1 : 0];
        const double span = at[k + 1] - at[k];
        const double t = span > 0.0 ? std::clamp((s - at[k]) / span, 0.0, 1.0) : 0.0;
        points[j] = {a.u + t * (b.u - a.u), a.w + t * (b.w - a.w)};
    }
    return points;
}

double one_way_sum(const std::vector<Point>& from, const std::vector<Point>& to, const Point& box) {
    double sum = 0.0;
    for (const Point& p : resample(from)) {
        sum += loop_distance(p, to, box);
    }
    return sum;
}

}  // namespace

std::vector<Point> finite_points(const double* voltages, const double* currents, std::size_t n) {
    std::vector<Point> points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isfinite(voltages[i]) && std::isfinite(currents[i])) {
            points.push_back({voltages[i], currents[i]});
        }
    }
    return points;
}

double curve_score(std::vector<Point> reference, std::vector<Point> test, double sigma_v,
                   double sigma_i) {
    if (reference.empty() && test.empty()) {
        return 0.0;
    }
    if (reference.empty() || test.empty()) {
        return 1.0;
    }
    sigma_v = clean_amplitude(sigma_v);
    sigma_i = clean_amplitude(sigma_i);

    // One scale per axis for both curves; no mean is taken out, as an offset is a real fault.
    double amplitude_v = 0.0;
    double amplitude_i = 0.0;
    for (const auto* curve : {&reference, &test}) {
        for (const Point& p : *curve) {
            amplitude_v = std::max(amplitude_v, std::abs(p.u));
            amplitude_i = std::max(amplitude_i, std::abs(p.w));
        }
    }
    const double scale_v = axis_scale(amplitude_v, sigma_v);
    const double scale_i = axis_scale(amplitude_i, sigma_i);
    for (auto* curve : {&reference, &test}) {
        for (Point& p : *curve) {
            p = {p.u / scale_v, p.w / scale_i};
        }
    }
    const Point box{std::max(sigma_v / scale_v, MIN_BOX), std::max(sigma_i / scale_i, MIN_BOX)};

    // Summed separately and then added, so that swapping the curves gives the same bits.
    const double forward = one_way_sum(reference, test, box);
    const double backward = one_way_sum(test, reference, box);
    const double distance = std::sqrt((forward + backward) / (2.0 * RESAMPLED));
    const double score = 1.0 - std::exp(-distance / SCORE_SCALE);
    if (std::isnan(score)) {
        return 0.0;
    }
    return std::clamp(score, 0.0, 1.0);
}

}  // namespace rodez
