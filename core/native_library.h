#pragma once

// What loading one of the maker's closed libraries shares: the per-platform file in the run
// tree and loading it once per process through dlopen, with errors that name the file.

#include <QString>
#include <string>

class QLibrary;

namespace tarvel::core {

// The library file for a platform, relative to the bindings' folder, such as
// "ravo-debian/libravo.so"; NotImplementedError "Unsupported platform {}" for other systems.
std::string platform_library_path(const std::string& base_name, const std::string& system_name,
                                  int pointer_bits, const std::string& machine);
// Lower-case operating system name ("windows", "linux", "freebsd", ...) and machine type
// ("x86_64", "aarch64", ...) of this process.
std::string current_system_name();
std::string current_machine();

// The run-tree path of base_name's library for this process, in the folder bindings_dir (such
// as "core/ivmeasurer/ravo10").
QString native_library_file(const QString& bindings_dir, const std::string& base_name);

// Loads the file; `kind` names the library in errors ("device library"). FileNotFoundError
// when the file is missing, OSError when it cannot be loaded. The library is never unloaded.
QLibrary& load_native_library(const QString& file, const std::string& kind);

// The library's function `symbol`; OSError naming the file when it has none.
void* resolve_native_function(QLibrary& library, const std::string& symbol,
                              const std::string& kind);

}  // namespace tarvel::core
