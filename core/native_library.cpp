/*
 * Turns a library's base name into the file for the running platform, loads that file once per
 * process and looks up functions in it by name. The path is composed from the system name, pointer
 * width and machine, then resolved through runtime_path. Failures at each stage raise an error
 * that names the platform, file or function concerned.
 */
#include "core/native_library.h"

#include <QFileInfo>
#include <QLibrary>
#include <QSysInfo>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include "core/errors.h"
#include "core/program_dir.h"

#ifndef Q_OS_WIN
#include <sys/utsname.h>
#endif

namespace tarvel::core {
namespace {

std::string capitalized(std::string text) {
    if (!text.empty()) {
        // The cast is needed because toupper is undefined for negative char values.
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    return text;
}

}  // namespace

// On Windows only the pointer width matters, elsewhere only the machine: "rodez" on "linux" with
// "x86_64" gives "rodez-debian/librodez.so". System names are compared in lower case, as
// current_system_name delivers them.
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
    // If uname fails, the empty name makes platform_library_path choose the "-debian" folder.
    return uname(&name) == 0 ? std::string(name.machine) : std::string();
#endif
}

QString native_library_file(const QString& bindings_dir, const std::string& base_name) {
    // The width is that of this process, not of the system, because a process can only load
    // libraries of its own width.
    const std::string relative = platform_library_path(
        base_name, current_system_name(), static_cast<int>(sizeof(void*) * 8), current_machine());
    return runtime_path(bindings_dir + QLatin1Char('/') + QString::fromStdString(relative));
}

QLibrary& load_native_library(const QString& file, const std::string& kind) {
    // Loaded once per process; the handles stay reachable for the life of the process.
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<QLibrary>> loaded;
    // Held during loading too, so two threads asking for the same file cannot both load it.
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto it = loaded.find(file); it != loaded.end()) {
        return *it->second;
    }
    // Checked first so that a missing file is reported differently from one that exists but cannot
    // be loaded.
    if (!QFileInfo(file).isFile()) {
        throw FileNotFoundError(capitalized(kind) + " file not found: " + file.toStdString());
    }
    auto library = std::make_unique<QLibrary>(file);
    if (!library->load()) {
        throw OSError("Can not load " + kind + " " + file.toStdString() + ": " +
                      library->errorString().toStdString());
    }
    // Only a successful load is stored, so a failed one is tried again on the next call. The
    // QLibrary lives on the heap, and the returned reference stays valid as the map grows.
    return *(loaded[file] = std::move(library));
}

// The address carries no type, so the caller must cast it to the function's exact signature.
void* resolve_native_function(QLibrary& library, const std::string& symbol,
                              const std::string& kind) {
    void* address = reinterpret_cast<void*>(library.resolve(symbol.c_str()));
    if (address == nullptr) {
        throw OSError(capitalized(kind) + " " + library.fileName().toStdString() +
                      " has no function " + symbol);
    }
    return address;
}

}  // namespace tarvel::core
