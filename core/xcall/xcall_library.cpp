#include "core/xcall/xcall_library.h"

#include <QFileInfo>
#include <QLibrary>
#include <QSysInfo>

#include "core/errors.h"
#include "core/program_dir.h"

#ifndef Q_OS_WIN
#include <sys/utsname.h>
#endif

namespace tarvel::core {

std::string platform_library_path(const std::string& base_name, const std::string& system_name,
                                  int pointer_bits, const std::string& machine) {
    if (system_name == "windows") {
        return base_name + (pointer_bits == 32 ? "-win32/" : "-win64/") + base_name + ".dll";
    }
    if (system_name == "freebsd" || system_name.find("linux") != std::string::npos) {
        return base_name + (machine == "aarch64" ? "-arm64/" : "-debian/") + "lib" + base_name +
               ".so";
    }
    throw NotImplementedError("Unsupported platform " + system_name);
}

std::string current_system_name() {
#ifdef Q_OS_WIN
    return "windows";
#else
    return QSysInfo::kernelType().toLower().toStdString();
#endif
}

std::string current_machine() {
#ifdef Q_OS_WIN
    return QSysInfo::currentCpuArchitecture().toStdString();
#else
    // uname gives "aarch64" where Qt would say "arm64".
    struct utsname name {};
    return uname(&name) == 0 ? std::string(name.machine) : std::string();
#endif
}

void write_library_log(const QLoggingCategory& category, int level, const wchar_t* message) {
    const QString text = message != nullptr ? QString::fromWCharArray(message) : QString();
    switch (level) {
        case 1:
            qCCritical(category).noquote() << text;
            break;
        case 2:
            qCWarning(category).noquote() << text;
            break;
        case 3:
            qCInfo(category).noquote() << text;
            break;
        case 4:
            qCDebug(category).noquote() << text;
            break;
        default:
            break;
    }
}

XcallLibrary::XcallLibrary(const QString& bindings_dir, const std::string& base_name,
                           const std::string& prefix, XcallLogCallback callback)
    : prefix_(prefix) {
    const std::string relative = platform_library_path(
        base_name, current_system_name(), static_cast<int>(sizeof(void*) * 8), current_machine());
    file_name_ = runtime_path(bindings_dir + QLatin1Char('/') + QString::fromStdString(relative));
    if (!QFileInfo(file_name_).isFile()) {
        throw FileNotFoundError("Device library file not found: " + file_name_.toStdString());
    }
    auto* library = new QLibrary(file_name_);
    if (!library->load()) {
        const std::string reason = library->errorString().toStdString();
        delete library;
        throw OSError("Can not load device library " + file_name_.toStdString() + ": " + reason);
    }
    library_ = library;

    resolve("set_logging_callback", common_.set_logging_callback);
    resolve("reset_locks", common_.reset_locks);
    resolve("fix_usbser_sys", common_.fix_usbser_sys);
    resolve("open_device", common_.open_device);
    resolve("close_device", common_.close_device);
    resolve("libversion", common_.libversion);
    resolve("get_profile", common_.get_profile);
    resolve("set_profile", common_.set_profile);
    common_.set_logging_callback(callback, nullptr);
}

XcallLibrary::~XcallLibrary() {
    common_.set_logging_callback(nullptr, nullptr);
}

void* XcallLibrary::resolve_address(const char* name) const {
    const std::string symbol = prefix_ + name;
    void* address = reinterpret_cast<void*>(library_->resolve(symbol.c_str()));
    if (address == nullptr) {
        throw OSError("Device library " + file_name_.toStdString() + " has no function " + symbol);
    }
    return address;
}

}  // namespace tarvel::core
