/*
 * Finds the device library's files for the running platform, loads them and hands out a table of
 * typed function pointers. The first call of library() runs load(), which asks library_files() for
 * names in loading order, loads the XML-RPC files that are present and then the device library,
 * and fills an Api from the latter's symbols. Later calls return the same table without touching
 * the files.
 */
#include "core/ivmeasurer/orla/orla_library.h"

#include <QFileInfo>
#include <QLibrary>

#include "core/errors.h"
#include "core/native_library.h"
#include "core/program_dir.h"

namespace tarvel::core::orla {
namespace {

const char* const KIND = "ORLA device library";

// Function is deduced from the Api member passed in, so the symbol is cast to that member's
// declared type. The compiler cannot check that type against the library: a wrong signature in Api
// shows up only when the function is called.
template <typename Function>
void resolve(QLibrary& file, const char* symbol, Function& function) {
    function = reinterpret_cast<Function>(resolve_native_function(file, symbol, KIND));
}

Api load() {
    const std::vector<std::string> files = library_files(
        current_system_name(), static_cast<int>(sizeof(void*) * 8), current_machine());
    if (files.empty()) {
        throw NotImplementedError("ORLA device library is not available on " + current_machine());
    }
    QLibrary* orla = nullptr;
    for (const std::string& file : files) {
        // Compares addresses, not names, which works because the loop variable is a reference into
        // files. The last entry is never skipped, so a missing device library reaches the loader,
        // and orla is set once the loop ends.
        const bool last = &file == &files.back();
        const QString path =
            runtime_path(BINDINGS_DIR + QLatin1Char('/') + QString::fromStdString(file));
        // The maker's library comes with its own XML-RPC libraries; one built against the
        // system's xmlrpc-c finds those by itself.
        if (!last && !QFileInfo::exists(path)) {
            continue;
        }
        orla = &load_native_library(path, last ? KIND : "XML-RPC library");
    }
    Api api;
    resolve(*orla, "GetLibraryVersion", api.get_library_version);
    resolve(*orla, "GetAPIVersion", api.get_api_version);
    resolve(*orla, "SetSettings", api.set_settings);
    resolve(*orla, "GetSettings", api.get_settings);
    resolve(*orla, "Calibrate", api.calibrate);
    resolve(*orla, "TriggerMeasurement", api.trigger_measurement);
    resolve(*orla, "GetLastOperationResult", api.get_last_operation_result);
    resolve(*orla, "GetIVCurve", api.get_iv_curve);
    resolve(*orla, "GetNumberPointsForSinglePeriod", api.get_number_points_for_single_period);
    resolve(*orla, "GetStatusButtons", api.get_status_buttons);
    resolve(*orla, "GetTempProbes", api.get_temp_probes);
    resolve(*orla, "GetCoefficients", api.get_coefficients);
    resolve(*orla, "SetCoefficients", api.set_coefficients);
    resolve(*orla, "LoadCoefficientTable", api.load_coefficient_table);
    resolve(*orla, "SaveCoefficientTable", api.save_coefficient_table);
    resolve(*orla, "SetMinVarVC", api.set_min_var_vc);
    resolve(*orla, "CompareIVC", api.compare_ivc);
    return api;
}

}  // namespace

std::vector<std::string> library_files(const std::string& system_name, int pointer_bits,
                                       const std::string& machine) {
    if (system_name == "windows") {
        const std::string dir = pointer_bits == 32 ? "liborla-win32/" : "liborla-win64/";
        return {dir + "libxmlrpc_util.dll",     dir + "libxmlrpc_xmltok.dll",
                dir + "libxmlrpc_xmlparse.dll", dir + "libxmlrpc.dll",
                dir + "libxmlrpc_client.dll",   dir + "orla.dll"};
    }
    if (system_name.find("linux") != std::string::npos) {
        if (machine == "aarch64") {
            return {};
        }
        // pointer_bits plays no part on Linux: every machine name except aarch64 gets this folder.
        const std::string dir = "liborla-debian/";
        return {dir + "libxmlrpc_util.so.4.51",     dir + "libxmlrpc_xmltok.so.3.51",
                dir + "libxmlrpc_xmlparse.so.3.51", dir + "libxmlrpc.so.3.51",
                dir + "libxmlrpc_client.so.3.51",   dir + "liborla.so"};
    }
    throw NotImplementedError("Unsupported platform " + system_name);
}

const Api& library() {
    // A failed load is retried at the next call: the files may be put in place meanwhile.
    static const Api api = load();
    return api;
}

}  // namespace tarvel::core::orla
