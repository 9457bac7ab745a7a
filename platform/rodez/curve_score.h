#pragma once

// The score of two IV curves, each taken as a closed loop: 0 when every part of each loop lies
// within the noise box of the other loop, growing towards 1 with the mean squared excess.

#include <cstddef>
#include <vector>

namespace rodez {

struct Point {
    double u;  // voltage axis
    double w;  // current axis
};

// The points whose voltage and current are both finite, in order.
std::vector<Point> finite_points(const double* voltages, const double* currents, std::size_t n);

// Points in volts and amperes; sigma_v and sigma_i are the noise amplitudes (invalid ones
// count as 0). The result lies in [0, 1] and is exactly symmetric in the two curves; it is NaN
// when neither curve has a point.
double curve_score(std::vector<Point> reference, std::vector<Point> test, double sigma_v,
                   double sigma_i);

}  // namespace rodez
