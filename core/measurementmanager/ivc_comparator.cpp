/*
 * Compares two curves by calling a native library loaded at run time. The constructor loads it and
 * looks up its two functions, which the other methods then call through the stored pointers.
 */
#include "core/measurementmanager/ivc_comparator.h"

#include <QLibrary>
#include <vector>

#include "core/errors.h"
#include "core/native_library.h"

namespace tarvel::core {

IVCComparator::IVCComparator()
    : library_path_(native_library_file(QStringLiteral("core/measurementmanager"), "rodez")) {
    QLibrary& library = load_native_library(library_path_, "curve comparison library");
    // The looked-up address carries no type, so SetMinVarVC must match the signature in the
    // library.
    set_min_var_vc_ = reinterpret_cast<SetMinVarVC>(
        resolve_native_function(library, "SetMinVarVC", "curve comparison library"));
    compare_ivc_ = reinterpret_cast<CompareIVC>(
        resolve_native_function(library, "CompareIVC", "curve comparison library"));
}

void IVCComparator::set_min_ivc(double min_var_v, double min_var_c) {
    set_min_var_vc_(min_var_v, min_var_c);
}

double IVCComparator::compare_ivc(const IVCurve& first_ivc, const IVCurve& second_ivc) {
    // A curve whose arrays were resized apart would make the library read past one of them.
    for (const IVCurve* curve : {&first_ivc, &second_ivc}) {
        if (curve->voltages.size() != curve->currents.size()) {
            throw ValueError("Curves with unequal voltage and current counts cannot be compared");
        }
    }
    // The library receives writable pointers, so it works on copies and the caller's curves stay
    // unchanged.
    std::vector<double> v1 = first_ivc.voltages;
    std::vector<double> c1 = first_ivc.currents;
    std::vector<double> v2 = second_ivc.voltages;
    std::vector<double> c2 = second_ivc.currents;
    // Each count covers both arrays of its curve, which the check above has made equal.
    return compare_ivc_(v1.data(), c1.data(), static_cast<int>(v1.size()), v2.data(), c2.data(),
                        static_cast<int>(v2.size()));
}

}  // namespace tarvel::core
