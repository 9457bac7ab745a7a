/*
 * Loads one device library, looks up its common functions by prefixed name and connects its log
 * callback. The log writer sends each message to the Qt category by level and also records errors
 * and warnings for the call running on this thread. Construction must load the library before
 * resolving names, and resolve the callback setter before registering.
 */
#include "core/xcall/xcall_library.h"

#include <QLibrary>

#include "core/errors.h"
#include "core/xcall/library_messages.h"
#include "core/xcall/xcall_errors.h"

namespace tarvel::core {

void write_library_log(const QLoggingCategory& category, int level, const wchar_t* message) {
    // A null message becomes an empty text, because fromWCharArray would read through the pointer.
    const QString text = message != nullptr ? QString::fromWCharArray(message) : QString();
    switch (level) {
        case 1:
            qCCritical(category).noquote() << text;
            record_library_message(text.toStdString());
            break;
        case 2:
            qCWarning(category).noquote() << text;
            record_library_message(text.toStdString());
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

// The prefix is set in the initializer list because every resolve below builds its name from it:
// "ravo_" and "open_device" look up "ravo_open_device".
XcallLibrary::XcallLibrary(const QString& bindings_dir, const std::string& base_name,
                           const std::string& prefix, XcallLogCallback callback)
    : prefix_(prefix) {
    file_name_ = native_library_file(bindings_dir, base_name);
    library_ = &load_native_library(file_name_, "device library");

    resolve("set_logging_callback", common_.set_logging_callback);
    resolve("reset_locks", common_.reset_locks);
    resolve("fix_usbser_sys", common_.fix_usbser_sys);
    resolve("open_device", common_.open_device);
    resolve("close_device", common_.close_device);
    resolve("libversion", common_.libversion);
    resolve("get_profile", common_.get_profile);
    resolve("set_profile", common_.set_profile);
    // Registered last: if a lookup above throws, the destructor does not run, and no callback is
    // left behind in a library that stays loaded.
    common_.set_logging_callback(callback, nullptr);
}

XcallLibrary::~XcallLibrary() {
    common_.set_logging_callback(nullptr, nullptr);
}

void* XcallLibrary::resolve_address(const char* name) const {
    return resolve_native_function(*library_, prefix_ + name, "device library");
}

void XcallLibrary::reset_locks() const {
    check_result(run_library_call(common_.reset_locks), prefix_ + "reset_locks",
                 library_messages_of_last_call());
}

void XcallLibrary::fix_usbser_sys() const {
    check_result(run_library_call(common_.fix_usbser_sys), prefix_ + "fix_usbser_sys",
                 library_messages_of_last_call());
}

}  // namespace tarvel::core
