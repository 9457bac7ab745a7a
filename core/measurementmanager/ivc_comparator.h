#pragma once

// The thin wrapper around the curve comparison library rodez, loaded at run time from the
// run tree's core/measurementmanager/rodez-<platform>/ folder. The library holds its noise
// setting for the whole process, so callers set it right before each comparison.

#include <QString>

#include "core/elements/iv_curve.h"

namespace tarvel::core {

class IVCComparator {
  public:
    // Loads the library of this platform; OSError naming the file when it cannot be loaded.
    IVCComparator();
    IVCComparator(const IVCComparator&) = delete;
    IVCComparator& operator=(const IVCComparator&) = delete;

    // Noise amplitudes of later comparisons: volts and amperes.
    void set_min_ivc(double min_var_v, double min_var_c);
    // 0 for equal curves, growing towards 1 with their difference.
    double compare_ivc(const IVCurve& first_ivc, const IVCurve& second_ivc);

    // The full path of the library this comparator loads.
    const QString& library_path() const { return library_path_; }

  private:
    using SetMinVarVC = void (*)(double, double);
    using CompareIVC = double (*)(double*, double*, int, double*, double*, int);

    QString library_path_;
    SetMinVarVC set_min_var_vc_ = nullptr;
    CompareIVC compare_ivc_ = nullptr;
};

}  // namespace tarvel::core
