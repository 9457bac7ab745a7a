#pragma once

// One Xcall device library, loaded through dlopen from the run tree's per-platform folder of its
// bindings, once per process. Loading registers the log callback; the destructor (at process
// exit, for the function-local static that each binding keeps) clears it again, so that the
// library calls nothing of a process that is shutting down.

#include <QLoggingCategory>
#include <QString>
#include <cstddef>
#include <string>

#include "core/native_library.h"

class QLibrary;

namespace tarvel::core {

// The C log callback: level (1 error, 2 warning, 3 info, 4 debug), wide NUL-terminated message,
// user data (unused).
using XcallLogCallback = void (*)(int level, const wchar_t* message, void* user_data);
using XcallAllocator = void* (*)(std::size_t size);

// The functions every Xcall library has, under its own prefix ("ravo_", "tvmux_").
struct XcallCommonApi {
    int (*set_logging_callback)(XcallLogCallback callback, void* user_data) = nullptr;
    int (*reset_locks)() = nullptr;
    int (*fix_usbser_sys)() = nullptr;
    int (*open_device)(const char* uri) = nullptr;
    int (*close_device)(int* device) = nullptr;
    int (*libversion)(char* buffer) = nullptr;
    int (*get_profile)(int device, char** profile, XcallAllocator allocator) = nullptr;
    int (*set_profile)(int device, const char* profile, std::size_t size) = nullptr;
};

// Writes one message of a device library to that library's logger; levels other than 1 to 4
// are dropped. Warnings and errors written during a library call are kept for its error.
void write_library_log(const QLoggingCategory& category, int level, const wchar_t* message);

class XcallLibrary {
  public:
    // Loads base_name's library for this platform from the run-tree folder bindings_dir (such
    // as "core/ivmeasurer/ravo10") and registers the callback. OSError naming the file when it
    // is missing or cannot be loaded, or lacks a function.
    XcallLibrary(const QString& bindings_dir, const std::string& base_name,
                 const std::string& prefix, XcallLogCallback callback);
    ~XcallLibrary();
    XcallLibrary(const XcallLibrary&) = delete;
    XcallLibrary& operator=(const XcallLibrary&) = delete;

    const QString& file_name() const { return file_name_; }
    const XcallCommonApi& common() const { return common_; }
    // Before every function name: "ravo_".
    const std::string& prefix() const { return prefix_; }

    // The library-wide commands, the same in every Xcall library; failures raise their Xcall
    // error.
    void reset_locks() const;
    void fix_usbser_sys() const;

    // The library's function `prefix + name`, typed as Function.
    template <typename Function>
    void resolve(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(resolve_address(name));
    }

  private:
    void* resolve_address(const char* name) const;

    QString file_name_;
    std::string prefix_;
    // Owned by the process-wide loader; stays loaded for the life of the process.
    QLibrary* library_ = nullptr;
    XcallCommonApi common_;
};

}  // namespace tarvel::core
