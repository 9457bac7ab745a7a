#include "core/measurementmanager/ivc_comparator.h"

#include <QSysInfo>
#include <vector>

#include "core/errors.h"
#include "core/program_dir.h"

#ifndef Q_OS_WIN
#include <sys/utsname.h>
#endif

namespace tarvel::core {
namespace {

struct Platform {
    QString system;
    QString machine;
};

Platform this_platform() {
#ifdef Q_OS_WIN
    return {QStringLiteral("windows"), QSysInfo::currentCpuArchitecture()};
#else
    utsname name{};
    if (uname(&name) != 0) {
        return {QSysInfo::kernelType(), QSysInfo::currentCpuArchitecture()};
    }
    return {QString::fromLocal8Bit(name.sysname).toLower(), QString::fromLocal8Bit(name.machine)};
#endif
}

std::string library_error(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot load the curve comparison library %1: %2")
        .arg(path, reason)
        .toStdString();
}

}  // namespace

QString comparator_library_file(const QString& system, const QString& machine, bool process_64bit) {
    if (system == QLatin1String("windows")) {
        return process_64bit ? QStringLiteral("rodez-win64/rodez.dll")
                             : QStringLiteral("rodez-win32/rodez.dll");
    }
    if (system == QLatin1String("freebsd") || system.contains(QLatin1String("linux"))) {
        return machine == QLatin1String("aarch64") ? QStringLiteral("rodez-arm64/librodez.so")
                                                   : QStringLiteral("rodez-debian/librodez.so");
    }
    throw NotImplementedError("Unsupported platform " + system.toStdString());
}

IVCComparator::IVCComparator() {
    const Platform platform = this_platform();
    library_path_ = runtime_path(
        QStringLiteral("core/measurementmanager/") +
        comparator_library_file(platform.system, platform.machine, QSysInfo::WordSize == 64));
    library_.setFileName(library_path_);
    if (!library_.load()) {
        throw OSError(library_error(library_path_, library_.errorString()));
    }
    set_min_var_vc_ = reinterpret_cast<SetMinVarVC>(library_.resolve("SetMinVarVC"));
    compare_ivc_ = reinterpret_cast<CompareIVC>(library_.resolve("CompareIVC"));
    if (set_min_var_vc_ == nullptr || compare_ivc_ == nullptr) {
        throw OSError(library_error(library_path_, library_.errorString()));
    }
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
    std::vector<double> v1 = first_ivc.voltages;
    std::vector<double> c1 = first_ivc.currents;
    std::vector<double> v2 = second_ivc.voltages;
    std::vector<double> c2 = second_ivc.currents;
    return compare_ivc_(v1.data(), c1.data(), static_cast<int>(v1.size()), v2.data(), c2.data(),
                        static_cast<int>(v2.size()));
}

}  // namespace tarvel::core
