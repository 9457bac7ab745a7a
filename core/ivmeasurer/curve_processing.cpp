#include "core/ivmeasurer/curve_processing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"

namespace tarvel::core {
namespace {

// Interpolating cubic splines over the knots t = 0, 1, ..., n - 1 with not-a-knot end
// conditions (third derivative continuous at the second and the next-to-last knot). No Debian
// library offers these end conditions, hence this small solver. Needs n >= 4.
//
// With unit spacing the second derivatives M obey
//   M[i-1] + 4 M[i] + M[i+1] = d[i],  d[i] = 6 (y[i-1] - 2 y[i] + y[i+1]),  0 < i < n - 1,
// and not-a-knot is M[0] - 2 M[1] + M[2] = 0 (mirrored at the other end). Substituting the end
// conditions turns the first and the last equation into 6 M[1] = d[1] and 6 M[n-2] = d[n-2];
// M[2] ... M[n-3] solve a diagonally dominant tridiagonal system. Its elimination factors
// depend on n only, so both splines of a curve share them.
class NotAKnotElimination {
  public:
    explicit NotAKnotElimination(std::size_t n) : upper_(n, 0.0), inverse_pivot_(n, 0.0) {
        for (std::size_t i = 2; i + 3 <= n; ++i) {
            const double lower = (i == 2) ? 0.0 : 1.0;
            inverse_pivot_[i] = 1.0 / (4.0 - lower * upper_[i - 1]);
            upper_[i] = (i + 3 == n) ? 0.0 : inverse_pivot_[i];
        }
    }

    // Second derivatives at the knots for the samples y.
    void solve(const std::vector<double>& y, std::vector<double>& m) const {
        const std::size_t n = y.size();
        m.assign(n, 0.0);
        const auto d = [&y](std::size_t i) { return 6.0 * (y[i - 1] - 2.0 * y[i] + y[i + 1]); };
        m[1] = d(1) / 6.0;
        m[n - 2] = d(n - 2) / 6.0;
        if (n > 4) {
            const std::size_t first = 2;
            const std::size_t last = n - 3;
            // Forward sweep into m, then back substitution.
            double previous = 0.0;
            for (std::size_t i = first; i <= last; ++i) {
                double rhs = d(i);
                if (i == first) {
                    rhs -= m[1];
                }
                if (i == last) {
                    rhs -= m[n - 2];
                }
                previous = (rhs - (i == first ? 0.0 : previous)) * inverse_pivot_[i];
                m[i] = previous;
            }
            for (std::size_t i = last; i-- > first;) {
                m[i] -= upper_[i] * m[i + 1];
            }
        }
        m[0] = 2.0 * m[1] - m[2];
        m[n - 1] = 2.0 * m[n - 2] - m[n - 3];
    }

  private:
    std::vector<double> upper_;
    std::vector<double> inverse_pivot_;
};

class UniformSpline {
  public:
    UniformSpline(const std::vector<double>& y, const NotAKnotElimination& elimination)
        : coefficients_(y.size() - 1) {
        std::vector<double> m;
        elimination.solve(y, m);
        for (std::size_t j = 0; j + 1 < y.size(); ++j) {
            coefficients_[j] = {y[j], y[j + 1] - y[j] - (2.0 * m[j] + m[j + 1]) * SIXTH, m[j] * 0.5,
                                (m[j + 1] - m[j]) * SIXTH};
        }
    }

    double operator()(double t) const {
        std::size_t j = 0;
        if (t > 0.0) {
            j = std::min(static_cast<std::size_t>(t), coefficients_.size() - 1);
        }
        const double u = t - static_cast<double>(j);
        const Cubic& c = coefficients_[j];
        return c.a + u * (c.b + u * (c.c + u * c.d));
    }

  private:
    static constexpr double SIXTH = 1.0 / 6.0;
    struct Cubic {
        double a, b, c, d;  // value, slope, half curvature, sixth of the curvature's change
    };
    std::vector<Cubic> coefficients_;
};

// The samples from the second one on, rounded to single precision.
std::vector<double> single_precision_tail(const std::vector<double>& values) {
    std::vector<double> tail;
    tail.reserve(values.size() - 1);
    for (std::size_t i = 1; i < values.size(); ++i) {
        tail.push_back(static_cast<float>(values[i]));
    }
    return tail;
}

void smooth_array(std::vector<double>& values, long long kernel_size) {
    const long long n = static_cast<long long>(values.size());
    if (n == 0) {
        return;
    }
    const long long h = (kernel_size - 1) / 2;
    // A window longer than the loop covers it whole some times over, then a partial run.
    const long long full_loops = kernel_size / n;
    const long long rest = kernel_size % n;
    double loop_sum = 0.0;
    if (full_loops > 0) {
        for (double v : values) {
            loop_sum += v;
        }
    }
    // Wrap-around padding: padded[j] is sample j - h around the loop.
    std::vector<double> padded(static_cast<std::size_t>(n + std::max(rest - 1, 0LL)));
    std::size_t source = static_cast<std::size_t>((((-h) % n) + n) % n);
    for (double& sample : padded) {
        sample = values[source];
        if (++source == values.size()) {
            source = 0;
        }
    }
    const double base = static_cast<double>(full_loops) * loop_sum;
    const double size = static_cast<double>(kernel_size);
    for (std::size_t i = 0; i < values.size(); ++i) {
        double sum = base;
        for (std::size_t j = 0; j < static_cast<std::size_t>(rest); ++j) {
            sum += padded[i + j];
        }
        values[i] = sum / size;
    }
}

}  // namespace

IVCurve interpolate_curve(const IVCurve& curve, int final_num_points) {
    curve.validate();
    if (curve.voltages.size() < 5) {
        throw ValueError(
            "Cubic spline interpolation needs at least 5 curve points (4 after the first is "
            "dropped), got " +
            std::to_string(curve.voltages.size()));
    }
    if (final_num_points < 2) {
        throw ValueError("Interpolated curve should contain at least 2 points, got " +
                         std::to_string(final_num_points));
    }
    const NotAKnotElimination elimination(curve.voltages.size() - 1);
    const UniformSpline voltage(single_precision_tail(curve.voltages), elimination);
    const UniformSpline current(single_precision_tail(curve.currents), elimination);
    const double span = static_cast<double>(curve.voltages.size() - 2);

    const auto count = static_cast<std::size_t>(final_num_points);
    std::vector<double> currents(count);
    std::vector<double> voltages(count);
    const double step = span / static_cast<double>(count - 1);
    for (std::size_t i = 0; i < count; ++i) {
        const double exact = (i + 1 == count) ? span : step * static_cast<double>(i);
        const double t = static_cast<float>(exact);
        voltages[i] = voltage(t);
        currents[i] = current(t);
    }
    return IVCurve(std::move(currents), std::move(voltages));
}

IVCurve& smooth_curve(IVCurve& curve, int kernel_size) {
    if (kernel_size % 2 == 0) {
        throw ValueError("kernel_size should be odd");
    }
    if (kernel_size < 1) {
        throw ValueError("kernel_size should be positive, got " + std::to_string(kernel_size));
    }
    smooth_array(curve.voltages, kernel_size);
    smooth_array(curve.currents, kernel_size);
    return curve;
}

}  // namespace tarvel::core
