// Stand-in for the Orla device library: the same C functions, each one XML-RPC request to the
// device at the Server's host and port (the device simulator in this folder answers them).
// A request that cannot reach the device or gets no answer in time is a connection error; an answer
// that is no XML-RPC response of the expected form is a bad response; a fault raised by the device
// is an internal error of the device.

#include <xmlrpc-c/client.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/orla/orla_wire.h"

namespace tarvel::platform::orla {
namespace {

// Bounds every request: connecting, sending and the whole answer. xmlrpc-c's synchronous call
// checks the transfer only every 3 s, so a request without an answer ends after 3 s.
constexpr unsigned REQUEST_TIMEOUT_MS = 2000;
constexpr Version LIBRARY_VERSION = {1, 0, 1};
constexpr Version API_VERSION = {1, 0, 0};

double min_var_v = MIN_VAR_V_DEFAULT;
double min_var_c = MIN_VAR_C_DEFAULT;

// One client for the process; requests are serialised, as the device handles one at a time.
class Client {
  public:
    Client() {
        xmlrpc_env env;
        xmlrpc_env_init(&env);
        xmlrpc_client_setup_global_const(&env);
        xmlrpc_curl_xportparms transport{};
        transport.timeout = REQUEST_TIMEOUT_MS;
        transport.dont_advertise = 1;
        // The device is reached directly, never through a proxy named in the environment.
        transport.proxy = "";
        xmlrpc_clientparms parms{};
        parms.transport = "curl";
        parms.transportparmsP = &transport;
        parms.transportparm_size = XMLRPC_CXPSIZE(proxy);
        xmlrpc_client_create(&env, XMLRPC_CLIENT_NO_FLAGS, "orla", "1.0.1", &parms,
                             XMLRPC_CPSIZE(transportparm_size), &client_);
        if (env.fault_occurred) {
            std::fprintf(stderr, "orla: cannot create the XML-RPC client: %s\n", env.fault_string);
            client_ = nullptr;
        }
        xmlrpc_env_clean(&env);
    }

    // Calls the method; on success result holds the answer (the caller releases it).
    OrlaStatus call(const Server* server, const char* method, xmlrpc_value* params,
                    xmlrpc_value** result) {
        if (server == nullptr || server->host == nullptr || server->port == nullptr ||
            client_ == nullptr) {
            return ORLA_CONNECTION_ERROR;
        }
        const std::string url =
            std::string("http://") + server->host + ":" + server->port + "/RPC2";
        xmlrpc_env env;
        xmlrpc_env_init(&env);
        xmlrpc_server_info* info = xmlrpc_server_info_new(&env, url.c_str());
        if (!env.fault_occurred) {
            std::lock_guard<std::mutex> lock(mutex_);
            xmlrpc_client_call2(&env, client_, info, method, params, result);
        }
        if (info != nullptr) {
            xmlrpc_server_info_free(info);
        }
        const OrlaStatus status = status_of(env);
        xmlrpc_env_clean(&env);
        return status;
    }

  private:
    static OrlaStatus status_of(const xmlrpc_env& env) {
        if (!env.fault_occurred) {
            return ORLA_OK;
        }
        switch (env.fault_code) {
            case XMLRPC_NETWORK_ERROR:
            case XMLRPC_TIMEOUT_ERROR:
                return ORLA_CONNECTION_ERROR;
            case XMLRPC_PARSE_ERROR:
                return SERVER_RESPONSE_ERROR;
            default:
                // A fault response: the device refused or failed the request.
                return env.fault_code > 0 ? INTERNAL_SERVER_ERROR : SERVER_RESPONSE_ERROR;
        }
    }

    std::mutex mutex_;
    xmlrpc_client* client_ = nullptr;
};

Client& client() {
    static Client instance;
    return instance;
}

xmlrpc_value* params(xmlrpc_env* env, xmlrpc_value* item = nullptr) {
    xmlrpc_value* array = xmlrpc_array_new(env);
    if (item != nullptr) {
        xmlrpc_array_append_item(env, array, item);
        xmlrpc_DECREF(item);
    }
    return array;
}

// Calls the method and reads its answer with read(env, answer); a status answer of the
// device is passed on.
template <typename Read>
OrlaStatus request(const Server* server, const char* method, xmlrpc_value* item, Read read) {
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_value* arguments = params(&env, item);
    xmlrpc_value* answer = nullptr;
    OrlaStatus status =
        env.fault_occurred ? ORLA_VALUE_ERROR : client().call(server, method, arguments, &answer);
    xmlrpc_DECREF(arguments);
    if (status == ORLA_OK) {
        status = read(&env, answer);
        if (env.fault_occurred) {
            status = SERVER_RESPONSE_ERROR;
        }
    }
    if (answer != nullptr) {
        xmlrpc_DECREF(answer);
    }
    xmlrpc_env_clean(&env);
    return status;
}

OrlaStatus read_status(xmlrpc_env* env, xmlrpc_value* answer) {
    int status = 0;
    xmlrpc_read_int(env, answer, &status);
    return status >= -128 && status <= 127 ? static_cast<OrlaStatus>(status)
                                           : SERVER_RESPONSE_ERROR;
}

OrlaStatus status_request(const Server* server, const char* method, xmlrpc_value* item = nullptr) {
    return request(server, method, item, read_status);
}

template <typename Record, typename ReadRecord>
OrlaStatus record_request(const Server* server, const char* method, Record* record,
                          ReadRecord read_record) {
    if (record == nullptr) {
        return ORLA_VALUE_ERROR;
    }
    return request(server, method, nullptr, [&](xmlrpc_env* env, xmlrpc_value* answer) {
        read_record(env, answer, *record);
        return ORLA_OK;
    });
}

void copy_file_name(const wchar_t* file_name, std::string& out) {
    std::mbstate_t state{};
    const wchar_t* source = file_name;
    const std::size_t length = std::wcsrtombs(nullptr, &source, 0, &state);
    if (length == static_cast<std::size_t>(-1)) {
        return;
    }
    out.resize(length);
    source = file_name;
    std::wcsrtombs(out.data(), &source, length, &state);
}

}  // namespace
}  // namespace tarvel::platform::orla

using namespace tarvel::platform::orla;

extern "C" {

__attribute__((visibility("default"))) Version GetLibraryVersion() {
    return LIBRARY_VERSION;
}

__attribute__((visibility("default"))) Version GetAPIVersion() {
    return API_VERSION;
}

__attribute__((visibility("default"))) OrlaStatus SetSettings(Server* server,
                                                              OrlaSettings* settings) {
    if (settings == nullptr) {
        return ORLA_VALUE_ERROR;
    }
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_value* value = settings_value(&env, *settings);
    xmlrpc_env_clean(&env);
    return status_request(server, SET_SETTINGS, value);
}

__attribute__((visibility("default"))) OrlaStatus GetSettings(Server* server,
                                                              OrlaSettings* settings) {
    return record_request(server, GET_SETTINGS, settings, read_settings);
}

__attribute__((visibility("default"))) OrlaStatus Calibrate(Server* server,
                                                            std::uint8_t calibration_type) {
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_value* value = xmlrpc_int_new(&env, calibration_type);
    xmlrpc_env_clean(&env);
    return status_request(server, CALIBRATE, value);
}

__attribute__((visibility("default"))) OrlaStatus TriggerMeasurement(Server* server) {
    return status_request(server, TRIGGER_MEASUREMENT);
}

__attribute__((visibility("default"))) OrlaStatus GetLastOperationResult(Server* server) {
    return status_request(server, GET_LAST_OPERATION_RESULT);
}

__attribute__((visibility("default"))) OrlaStatus GetIVCurve(Server* server, IvCurve* curve,
                                                             std::uint32_t number_points) {
    if (curve == nullptr) {
        return ORLA_VALUE_ERROR;
    }
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_value* value = xmlrpc_int_new(&env, static_cast<int>(number_points));
    xmlrpc_env_clean(&env);
    return request(server, GET_IV_CURVE, value, [&](xmlrpc_env* e, xmlrpc_value* answer) {
        read_curve(e, answer, *curve);
        return ORLA_OK;
    });
}

// The device samples number_points points over whole periods; one period holds the points of
// one probe period at the sampling rate.
__attribute__((visibility("default"))) std::uint32_t GetNumberPointsForSinglePeriod(
    OrlaSettings* settings) {
    if (settings == nullptr || !(settings->probe_signal_frequency_hz > 0) ||
        !(settings->sampling_rate_hz > 0)) {
        return 0;
    }
    const double per_period = settings->sampling_rate_hz / settings->probe_signal_frequency_hz;
    const double limit = std::min<double>(settings->number_points, MAX_NUM_POINTS);
    return static_cast<std::uint32_t>(std::min(std::floor(per_period), limit));
}

__attribute__((visibility("default"))) OrlaStatus GetStatusButtons(Server* server,
                                                                   Buttons* buttons) {
    return record_request(server, GET_STATUS_BUTTONS, buttons, read_buttons);
}

__attribute__((visibility("default"))) OrlaStatus GetTempProbes(Server* server,
                                                                Temperature* temperature) {
    return record_request(server, GET_TEMP_PROBES, temperature, read_temperature);
}

__attribute__((visibility("default"))) OrlaStatus GetCoefficients(Server* server,
                                                                  OrlaCoefficients* coefficients) {
    return record_request(server, GET_COEFFICIENTS, coefficients, read_coefficients);
}

__attribute__((visibility("default"))) OrlaStatus SetCoefficients(Server* server,
                                                                  OrlaCoefficients* coefficients) {
    if (coefficients == nullptr) {
        return ORLA_VALUE_ERROR;
    }
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_value* value = coefficients_value(&env, *coefficients);
    xmlrpc_env_clean(&env);
    return status_request(server, SET_COEFFICIENTS, value);
}

// The table file holds the record's bytes.
__attribute__((visibility("default"))) void LoadCoefficientTable(const wchar_t* file_name,
                                                                 OrlaCoefficients* coefficients) {
    std::string name;
    if (file_name == nullptr || coefficients == nullptr) {
        return;
    }
    copy_file_name(file_name, name);
    if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
        OrlaCoefficients read{};
        if (std::fread(&read, sizeof(read), 1, file) == 1) {
            *coefficients = read;
        }
        std::fclose(file);
    }
}

__attribute__((visibility("default"))) void SaveCoefficientTable(const wchar_t* file_name,
                                                                 OrlaCoefficients* coefficients) {
    std::string name;
    if (file_name == nullptr || coefficients == nullptr) {
        return;
    }
    copy_file_name(file_name, name);
    if (std::FILE* file = std::fopen(name.c_str(), "wb")) {
        std::fwrite(coefficients, sizeof(*coefficients), 1, file);
        std::fclose(file);
    }
}

__attribute__((visibility("default"))) void SetMinVarVC(double voltage, double current) {
    min_var_v = voltage;
    min_var_c = current;
}

// Root mean square of the point-by-point distance, each axis in units of its noise amplitude.
__attribute__((visibility("default"))) double CompareIVC(double* voltages_1, double* currents_1,
                                                         std::size_t count_1, double* voltages_2,
                                                         double* currents_2, std::size_t count_2) {
    const std::size_t count = std::min(count_1, count_2);
    if (count == 0 || voltages_1 == nullptr || currents_1 == nullptr || voltages_2 == nullptr ||
        currents_2 == nullptr) {
        return 0.0;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double dv = (voltages_1[i] - voltages_2[i]) / min_var_v;
        const double dc = (currents_1[i] - currents_2[i]) / min_var_c;
        sum += dv * dv + dc * dc;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

}  // extern "C"
