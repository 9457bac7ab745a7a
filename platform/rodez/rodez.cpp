/*
 * Turns the caller's raw arrays into point lists and has curve_score compare them under two
 * process-wide noise amplitudes, which are 0 until SetMinVarVC is first called and are loaded
 * afresh for each comparison.
 */
#include "rodez.h"

#include <atomic>
#include <vector>

#include "curve_score.h"

namespace {

std::atomic<double> min_var_v{0.0};
std::atomic<double> min_var_c{0.0};

// A null array or a negative count is an empty curve; unreadable input must not crash the
// caller's process.
std::vector<tarvel::platform::rodez::Point> read_curve(const double* voltages,
                                                       const double* currents, int n) {
    if (voltages == nullptr || currents == nullptr || n <= 0) {
        return {};
    }
    return tarvel::platform::rodez::finite_points(voltages, currents, static_cast<std::size_t>(n));
}

}  // namespace

void SetMinVarVC(double v, double c) {
    min_var_v.store(v);
    min_var_c.store(c);
}

double CompareIVC(double* voltages_1, double* currents_1, int n1, double* voltages_2,
                  double* currents_2, int n2) {
    // Two curves without a finite point give NaN; if just one of them has none, the score is 1.
    return tarvel::platform::rodez::curve_score(read_curve(voltages_1, currents_1, n1),
                                                read_curve(voltages_2, currents_2, n2),
                                                min_var_v.load(), min_var_c.load());
}
