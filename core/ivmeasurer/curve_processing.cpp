#include "core/ivmeasurer/curve_processing.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"

namespace tarvel::core {
namespace {

// Interpolating cubic spline over the knots t = 0, 1, ..., n - 1 with not-a-knot end
// conditions (third derivative continuous at the second and the next-to-last knot). No Debian
// library offers these end conditions, hence this small solver. Needs n >= 4.
class UniformNotAKnotSpline {
  public:
    explicit UniformNotAKnotSpline(std::vector<double> y) : y_(std::move(y)), m_(y_.size()) {
        const std::size_t n = y_.size();
        // With unit spacing the continuity equations are
        //   M[i-1] + 4 M[i] + M[i+1] = d[i],  d[i] = 6 (y[i-1] - 2 y[i] + y[i+1]),
        // and not-a-knot at each end is M[0] - 2 M[1] + M[2] = 0 (mirrored at the other end).
        // Substituting the end conditions turns the first and the last equation into
        // 6 M[1] = d[1] and 6 M[n-2] = d[n-2]; the rest is a tridiagonal system.
        std::vector<double> d(n, 0.0);
        for (std::size_t i = 1; i + 1 < n; ++i) {
            d[i] = 6.0 * (y_[i - 1] - 2.0 * y_[i] + y_[i + 1]);
        }
        m_[1] = d[1] / 6.0;
        m_[n - 2] = d[n - 2] / 6.0;
        if (n > 4) {
            // Unknowns M[2] ... M[n-3]: Thomas algorithm on a diagonally dominant system.
            const std::size_t first = 2;
            const std::size_t last = n - 3;
            std::vector<double> c(n, 0.0);
            std::vector<double> r(n, 0.0);
            for (std::size_t i = first; i <= last; ++i) {
                double rhs = d[i];
                if (i == first) {
                    rhs -= m_[1];
                }
                if (i == last) {
                    rhs -= m_[n - 2];
                }
                const double upper = (i == last) ? 0.0 : 1.0;
                const double lower = (i == first) ? 0.0 : 1.0;
                const double pivot = 4.0 - lower * c[i - 1];
                c[i] = upper / pivot;
                r[i] = (rhs - lower * r[i - 1]) / pivot;
            }
            m_[last] = r[last];
            for (std::size_t i = last; i-- > first;) {
                m_[i] = r[i] - c[i] * m_[i + 1];
            }
        }
        m_[0] = 2.0 * m_[1] - m_[2];
        m_[n - 1] = 2.0 * m_[n - 2] - m_[n - 3];
    }

    double operator()(double t) const {
        const std::size_t last_interval = y_.size() - 2;
        std::size_t j = 0;
        if (t > 0.0) {
            j = static_cast<std::size_t>(t);
            if (j > last_interval) {
                j = last_interval;
            }
        }
        const double u = t - static_cast<double>(j);
        const double w = 1.0 - u;
        return m_[j] * w * w * w / 6.0 + m_[j + 1] * u * u * u / 6.0 + (y_[j] - m_[j] / 6.0) * w +
               (y_[j + 1] - m_[j + 1] / 6.0) * u;
    }

  private:
    std::vector<double> y_;
    std::vector<double> m_;  // second derivatives at the knots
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
    double total = 0.0;
    if (full_loops > 0) {
        for (double v : values) {
            total += v;
        }
    }
    std::vector<double> result(values.size());
    for (long long i = 0; i < n; ++i) {
        const long long start = (((i - h) % n) + n) % n;
        double sum = static_cast<double>(full_loops) * total;
        for (long long j = 0; j < rest; ++j) {
            sum += values[static_cast<std::size_t>((start + j) % n)];
        }
        result[static_cast<std::size_t>(i)] = sum / static_cast<double>(kernel_size);
    }
    values = std::move(result);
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
    const UniformNotAKnotSpline voltage(single_precision_tail(curve.voltages));
    const UniformNotAKnotSpline current(single_precision_tail(curve.currents));
    const double span = static_cast<double>(curve.voltages.size() - 2);

    const auto count = static_cast<std::size_t>(final_num_points);
    std::vector<double> currents(count);
    std::vector<double> voltages(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double exact = (i + 1 == count)
                                 ? span
                                 : span * static_cast<double>(i) / static_cast<double>(count - 1);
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
