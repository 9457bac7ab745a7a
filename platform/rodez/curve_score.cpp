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

// Offset beyond the noise half-width, signed; half the slope of excess2.
double beyond(double offset, double box) {
    return offset > box ? offset - box : offset < -box ? offset + box : 0.0;
}

// Exact minimum over t in [0, 1] of the squared excess of a + t (b - a) - p. The function is
// convex with a continuous slope, so an end where the slope points inwards is the minimum.
// Otherwise it is quadratic between the points where an axis enters or leaves its box, and
// the minimiser of each piece, clamped to it, is a candidate; the best candidate is exact.
double segment_distance(const Point& p, const Point& a, const Point& b, const Point& box) {
    const double d[2] = {a.u - p.u, a.w - p.w};
    const double e[2] = {b.u - a.u, b.w - a.w};
    const double h[2] = {box.u, box.w};
    if (e[0] * beyond(d[0], h[0]) + e[1] * beyond(d[1], h[1]) >= 0.0) {
        return excess2(d[0], h[0]) + excess2(d[1], h[1]);
    }
    const double d1[2] = {b.u - p.u, b.w - p.w};
    if (e[0] * beyond(d1[0], h[0]) + e[1] * beyond(d1[1], h[1]) <= 0.0) {
        return excess2(d1[0], h[0]) + excess2(d1[1], h[1]);
    }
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

// The closed polygon of a curve with the bounding box of each segment.
struct Loop {
    explicit Loop(const std::vector<Point>& points) : points(points) {
        const std::size_t n = points.size();
        boxes.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Point& a = points[i];
            const Point& b = points[i + 1 < n ? i + 1 : 0];
            boxes.push_back(
                {std::min(a.u, b.u), std::max(a.u, b.u), std::min(a.w, b.w), std::max(a.w, b.w)});
        }
    }
    struct Box {
        double u_lo, u_hi, w_lo, w_hi;
    };
    const std::vector<Point>& points;
    std::vector<Box> boxes;
};

// g(p, C): the least squared excess of p from the closed polygon of C. The search starts at
// segment `start` (the nearest one of the previous point, which is usually near again) and
// returns the nearest segment there; the minimum itself does not depend on the order.
double loop_distance(const Point& p, const Loop& loop, const Point& box, std::size_t& start) {
    const std::size_t n = loop.points.size();
    double best = std::numeric_limits<double>::infinity();
    std::size_t nearest = start;
    for (std::size_t m = 0; m < n; ++m) {
        const std::size_t i = start + m < n ? start + m : start + m - n;
        // The segment's box widened by the noise box bounds its distance from below.
        const Loop::Box& b = loop.boxes[i];
        const double gu = std::max({b.u_lo - p.u, p.u - b.u_hi, 0.0});
        const double gw = std::max({b.w_lo - p.w, p.w - b.w_hi, 0.0});
        if (excess2(gu, box.u) + excess2(gw, box.w) >= best) {
            continue;
        }
        const double d =
            segment_distance(p, loop.points[i], loop.points[i + 1 < n ? i + 1 : 0], box);
        if (d < best) {
            best = d;
            nearest = i;
            if (best == 0.0) {
                break;
            }
        }
    }
    start = nearest;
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
    const Loop loop(to);
    std::size_t start = 0;
    double sum = 0.0;
    for (const Point& p : resample(from)) {
        sum += loop_distance(p, loop, box, start);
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
    // Nothing to compare is no match at all, and must not read as a perfect one.
    if (reference.empty() && test.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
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
