#pragma once

// Bindings of the Orla device library (liborla.so / orla.dll in this folder's per-platform
// subfolder). The library talks to the device by XML-RPC through the five xmlrpc-c client
// libraries beside it, which are loaded first so that it finds them. Loaded once per process;
// the functions return the device's status codes unchanged.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ivmeasurer/orla/orla_records.h"

namespace tarvel::core::orla {

struct Api {
    Version (*get_library_version)() = nullptr;
    Version (*get_api_version)() = nullptr;
    OrlaStatus (*set_settings)(Server*, OrlaSettings*) = nullptr;
    OrlaStatus (*get_settings)(Server*, OrlaSettings*) = nullptr;
    OrlaStatus (*calibrate)(Server*, std::uint8_t calibration_type) = nullptr;
    OrlaStatus (*trigger_measurement)(Server*) = nullptr;
    OrlaStatus (*get_last_operation_result)(Server*) = nullptr;
    OrlaStatus (*get_iv_curve)(Server*, IvCurve*, std::uint32_t number_points) = nullptr;
    std::uint32_t (*get_number_points_for_single_period)(OrlaSettings*) = nullptr;
    OrlaStatus (*get_status_buttons)(Server*, Buttons*) = nullptr;
    OrlaStatus (*get_temp_probes)(Server*, Temperature*) = nullptr;
    OrlaStatus (*get_coefficients)(Server*, OrlaCoefficients*) = nullptr;
    OrlaStatus (*set_coefficients)(Server*, OrlaCoefficients*) = nullptr;
    void (*load_coefficient_table)(const wchar_t* file_name, OrlaCoefficients*) = nullptr;
    void (*save_coefficient_table)(const wchar_t* file_name, OrlaCoefficients*) = nullptr;
    void (*set_min_var_vc)(double voltage, double current) = nullptr;
    double (*compare_ivc)(double* voltages_1, double* currents_1, std::size_t count_1,
                          double* voltages_2, double* currents_2, std::size_t count_2) = nullptr;
};

// The run-tree folder of these bindings.
inline const QString BINDINGS_DIR = QStringLiteral("core/ivmeasurer/orla");

// The files to load for a platform, relative to the bindings' folder, in loading order (the
// Orla library last); empty where the library does not exist (aarch64 Linux).
// NotImplementedError "Unsupported platform {}" for other systems.
std::vector<std::string> library_files(const std::string& system_name, int pointer_bits,
                                       const std::string& machine);

// The loaded library; loads it at the first call, the XML-RPC libraries only where they lie
// in the folder. NotImplementedError where the platform has none; FileNotFoundError or OSError
// naming the file that is missing or cannot be loaded.
const Api& library();

}  // namespace tarvel::core::orla
