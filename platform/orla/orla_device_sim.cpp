// orla-device-sim: a simulated Orla device, an XML-RPC server on the loopback interface that
// answers the requests of the Orla library with the curves of its debug component model (a
// resistor or a capacitor of the settings' nominal value).
//
//   orla-device-sim [-h] --port N [--answer-delay-ms MS] [--never-finish] [--overflowing]
//                   [--request-log FILE]
//
// Port 0 takes a free port. The first line on standard output is
// "orla-device-sim: listening on 127.0.0.1:PORT". --answer-delay-ms holds every answer back,
// as a slow device or network would; --never-finish reports every operation in progress for
// good, as a stuck device would; --overflowing sends the largest numbers as the first points of
// every curve, which no sum of them can hold, as a broken device might; --request-log appends the
// name of every request to FILE, one a line.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xmlrpc-c/server.h>
#include <xmlrpc-c/server_abyss.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include "platform/devicesim/curve_model.h"
#include "platform/orla/orla_wire.h"

namespace tarvel::platform::orla {
namespace {

namespace sim = tarvel::platform::devicesim;

constexpr std::uint32_t SERIAL_NUMBER = 1;

// The state behind all requests. Methods that touch the settings, run, coefficients or last result
// hold the mutex for their whole body and give out copies; answer does not take it, so a held-back
// answer blocks no other request. A client sets settings, triggers, asks for the result until it
// is no longer in progress, then fetches the curve.
class Device {
  public:
    Device(int answer_delay_ms, bool never_finish, bool overflowing, std::FILE* request_log)
        : answer_delay_ms_(answer_delay_ms),
          never_finish_(never_finish),
          overflowing_(overflowing),
          request_log_(request_log) {
        // Complete settings from the start let a client trigger before it sends its own. 5 V at 5
        // mA make an internal resistance of 1000 ohms in probe_of, and the nominal of 1e-7 is a
        // capacitor of 100 nF.
        settings_.sampling_rate_hz = 12254;
        settings_.probe_signal_frequency_hz = 100;
        settings_.number_points = N_POINTS;
        settings_.voltage_ampl_v = 5;
        settings_.max_current_m_a = 5;
        settings_.measure_flags = 1;
        settings_.debug_model_type = COMPONENT_MODEL_TYPE_CAPACITOR;
        settings_.debug_model_nominal = 1e-7;
        settings_.trigger_mode = MODE_MANUAL;
    }

    // Before every answer: the request is logged, and the answer held back.
    void answer(const char* method) const {
        if (request_log_ != nullptr) {
            std::fprintf(request_log_, "%s\n", method);
            // Flushed before the wait, so that a reader of the log sees a request while its answer
            // is still held back.
            std::fflush(request_log_);
        }
        if (answer_delay_ms_ > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(answer_delay_ms_));
        }
    }

    // Takes the new settings whole or not at all. A refusal leaves the settings and the current
    // run as they were, and stays in last_result_ until an accepted call resets it.
    OrlaStatus set_settings(const OrlaSettings& settings) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Written as !(x > 0) so that NaN is refused along with zero and negative currents, which
        // probe_of would turn into a resistance of 0.
        if (sim::probe_fault(probe_of(settings)) != nullptr || !(settings.max_current_m_a > 0)) {
            last_result_ = ORLA_VALUE_ERROR;
            return ORLA_VALUE_ERROR;
        }
        settings_ = settings;
        run_ = sim::MeasurementRun();
        last_result_ = ORLA_OK;
        return ORLA_OK;
    }

    OrlaSettings settings() {
        std::lock_guard<std::mutex> lock(mutex_);
        return settings_;
    }

    OrlaStatus trigger() {
        std::lock_guard<std::mutex> lock(mutex_);
        run_.start(probe_of(settings_));
        return ORLA_OK;
    }

    OrlaStatus last_operation_result() {
        std::lock_guard<std::mutex> lock(mutex_);
        // A run that was not started is not polled, so without a trigger the answer is the result
        // of the last set_settings, unless never_finish_ is set. The default Readiness adds no
        // delay and no minimum number of polls.
        if (never_finish_ || (run_.started() && !run_.poll(sim::Readiness{}))) {
            return ORLA_IN_PROGRESS;
        }
        return last_result_;
    }

    // The last measured curve, at most `points` points (volts, milliamperes).
    void curve(std::uint32_t points, std::vector<double>& voltages, std::vector<double>& currents) {
        // Held during the copying too, because the curve may refer to points inside run_, which
        // set_settings replaces.
        std::lock_guard<std::mutex> lock(mutex_);
        const std::vector<sim::CurvePoint>& curve =
            run_.curve(component_of(settings_), probe_of(settings_), SERIAL_NUMBER);
        // 0 requested points give empty lists, and a request beyond the curve gives what there is;
        // both lists grow together.
        for (std::size_t i = 0; i < curve.size() && i < points; ++i) {
            voltages.push_back(curve[i].voltage);
            currents.push_back(curve[i].current_ma);
        }
        // XML-RPC has no NaN or infinity; the largest numbers become infinite in any sum.
        if (overflowing_ && voltages.size() >= 2) {
            // Two of them, since a sum with only one could stay finite. A shorter curve goes out
            // unchanged.
            voltages[0] = voltages[1] = std::numeric_limits<double>::max();
        }
    }

    OrlaCoefficients coefficients() {
        std::lock_guard<std::mutex> lock(mutex_);
        return coefficients_;
    }

    void set_coefficients(const OrlaCoefficients& coefficients) {
        std::lock_guard<std::mutex> lock(mutex_);
        coefficients_ = coefficients;
    }

  private:
    static sim::Probe probe_of(const OrlaSettings& s) {
        sim::Probe probe;
        probe.sampling_rate = s.sampling_rate_hz;
        probe.probe_frequency = s.probe_signal_frequency_hz;
        probe.number_points = s.number_points;
        probe.number_charge_points = s.number_charge_points;
        probe.max_voltage = s.voltage_ampl_v;
        // Volts over milliamperes are kiloohms, hence the factor 1000: 12 V at 6 mA give 1000 * 12
        // / 6 = 2000 ohms. The test keeps a zero current from dividing.
        probe.internal_resistance =
            s.max_current_m_a > 0 ? 1000.0 * s.voltage_ampl_v / s.max_current_m_a : 0.0;
        return probe;
    }

    // A type other than resistor and capacitor becomes an open circuit instead of an error. The
    // nominal is copied unconverted, so it is in ohms or farads, and noise, parallel and reversed
    // keep their defaults.
    static sim::Component component_of(const OrlaSettings& s) {
        sim::Component component;
        if (s.debug_model_type == COMPONENT_MODEL_TYPE_RESISTOR) {
            component.kind = sim::ComponentKind::RESISTOR;
        } else if (s.debug_model_type == COMPONENT_MODEL_TYPE_CAPACITOR) {
            component.kind = sim::ComponentKind::CAPACITOR;
        } else {
            component.kind = sim::ComponentKind::OPEN;
        }
        component.value = s.debug_model_nominal;
        return component;
    }

    const int answer_delay_ms_;
    const bool never_finish_;
    const bool overflowing_;
    std::FILE* const request_log_;
    std::mutex mutex_;
    OrlaSettings settings_{};
    OrlaCoefficients coefficients_{};
    sim::MeasurementRun run_;
    OrlaStatus last_result_ = ORLA_OK;
};

// The cast is right only because main registers each method with a pointer to its Device as
// serverInfo.
Device& device(void* server_info) {
    return *static_cast<Device*>(server_info);
}

// A refused value travels as an ordinary integer result. Faults are for parameters that cannot be
// decoded, where handlers return nullptr with the fault in env.
xmlrpc_value* status_value(xmlrpc_env* env, OrlaStatus status) {
    return xmlrpc_int_new(env, status);
}

xmlrpc_value* set_settings(xmlrpc_env* env, xmlrpc_value* params, void* info, void*) {
    device(info).answer(SET_SETTINGS);
    xmlrpc_value* value = nullptr;
    xmlrpc_decompose_value(env, params, "(S)", &value);
    if (env->fault_occurred) {
        return nullptr;
    }
    OrlaSettings settings{};
    read_settings(env, value, settings);
    // The "S" format hands over a reference of its own, released before the fault check so that
    // the failing path frees it too.
    xmlrpc_DECREF(value);
    if (env->fault_occurred) {
        return nullptr;
    }
    return status_value(env, device(info).set_settings(settings));
}

xmlrpc_value* get_settings(xmlrpc_env* env, xmlrpc_value*, void* info, void*) {
    device(info).answer(GET_SETTINGS);
    return settings_value(env, device(info).settings());
}

xmlrpc_value* calibrate(xmlrpc_env* env, xmlrpc_value* params, void* info, void*) {
    device(info).answer(CALIBRATE);
    int type = 0;
    xmlrpc_decompose_value(env, params, "(i)", &type);
    if (env->fault_occurred) {
        return nullptr;
    }
    // Only the type is checked: a value from FAST_CLOSE_CALIBRATE to FULL_OPEN_CALIBRATE_AND_SAVE
    // succeeds at once, and the last operation result stays unchanged.
    return status_value(env, type >= FAST_CLOSE_CALIBRATE && type <= FULL_OPEN_CALIBRATE_AND_SAVE
                                 ? ORLA_OK
                                 : ORLA_VALUE_ERROR);
}

xmlrpc_value* trigger_measurement(xmlrpc_env* env, xmlrpc_value*, void* info, void*) {
    device(info).answer(TRIGGER_MEASUREMENT);
    return status_value(env, device(info).trigger());
}

xmlrpc_value* get_last_operation_result(xmlrpc_env* env, xmlrpc_value*, void* info, void*) {
    device(info).answer(GET_LAST_OPERATION_RESULT);
    return status_value(env, device(info).last_operation_result());
}

xmlrpc_value* get_iv_curve(xmlrpc_env* env, xmlrpc_value* params, void* info, void*) {
    device(info).answer(GET_IV_CURVE);
    int points = 0;
    xmlrpc_decompose_value(env, params, "(i)", &points);
    if (env->fault_occurred) {
        return nullptr;
    }
    std::vector<double> voltages;
    std::vector<double> currents;
    // A negative count becomes 0 before the cast; -1 would otherwise wrap to 4294967295 and ask
    // for the whole curve.
    device(info).curve(points > 0 ? static_cast<std::uint32_t>(points) : 0, voltages, currents);
    return curve_value(env, voltages, currents);
}

xmlrpc_value* get_status_buttons(xmlrpc_env* env, xmlrpc_value*, void* info, void*) {
    device(info).answer(GET_STATUS_BUTTONS);
    return buttons_value(env, Buttons{0, 0});
}

xmlrpc_value* get_temp_probes(xmlrpc_env* env, xmlrpc_value*, void* info, void*) {
    device(info).answer(GET_TEMP_PROBES);
    return temperature_value(env, Temperature{30, 30, 0, 0});
}

xmlrpc_value* get_coefficients(xmlrpc_env* env, xmlrpc_value*, void* info, void*) {
    device(info).answer(GET_COEFFICIENTS);
    return coefficients_value(env, device(info).coefficients());
}

xmlrpc_value* set_coefficients(xmlrpc_env* env, xmlrpc_value* params, void* info, void*) {
    device(info).answer(SET_COEFFICIENTS);
    xmlrpc_value* value = nullptr;
    xmlrpc_decompose_value(env, params, "(V)", &value);
    if (env->fault_occurred) {
        return nullptr;
    }
    OrlaCoefficients coefficients{};
    read_coefficients(env, value, coefficients);
    // Released on both paths, as in set_settings, and only completely read coefficients reach the
    // device.
    xmlrpc_DECREF(value);
    if (env->fault_occurred) {
        return nullptr;
    }
    device(info).set_coefficients(coefficients);
    return status_value(env, ORLA_OK);
}

constexpr const char* USAGE =
    "usage: orla-device-sim [-h] --port N [--answer-delay-ms MS] [--never-finish]\n"
    "                       [--overflowing] [--request-log FILE]\n";

// Callers rely on this not returning: number_argument would go on to return the bad value, and
// main would continue with a null request log.
[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr, "%sorla-device-sim: error: %s\n", USAGE, message);
    std::exit(2);
}

[[noreturn]] void help() {
    std::printf(
        "%s\n"
        "A simulated Orla device: an XML-RPC server on 127.0.0.1 that answers the Orla library's\n"
        "requests with the curves of its debug component model. The first line on standard\n"
        "output is \"orla-device-sim: listening on 127.0.0.1:PORT\".\n\n"
        "options:\n"
        "  -h, --help            show this help message and exit\n"
        "  --port N              port to listen on, 0 to 65535 (0: a free one)\n"
        "  --answer-delay-ms MS  hold every answer back MS milliseconds (a slow device)\n"
        "  --never-finish        report every operation in progress for good (a stuck\n"
        "                        device)\n"
        "  --overflowing         send the largest numbers as the first points of every curve\n"
        "                        (a broken device)\n"
        "  --request-log FILE    append the name of every request to FILE, one a line\n",
        USAGE);
    std::exit(0);
}

int number_argument(const char* text, int low, int high, const char* name) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Refuses text without digits, trailing text as in "80x", and values out of range. std::strtol
    // clamps a number too large for long, which the range test then catches for the limits used
    // here.
    if (end == text || *end != '\0' || value < low || value > high) {
        usage((std::string(name) + " must be a number from " + std::to_string(low) + " to " +
               std::to_string(high))
                  .c_str());
    }
    return static_cast<int>(value);
}

// A socket listening on 127.0.0.1:port; the bound port in `port`.
int loopback_socket(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return -1;
    }
    const int on = 1;
    // Lets a restarted simulator take the same port while connections of the previous one are
    // still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Read and written by getsockname, which overwrites address with what was bound; that is how
    // port 0 becomes the number the system chose.
    socklen_t length = sizeof(address);
    // Listening before the port is announced, so that a client may connect at once.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace
}  // namespace tarvel::platform::orla

int main(int argc, char** argv) {
    using namespace tarvel::platform::orla;
    // -1 marks a missing --port, as 0 is a valid request for a free port.
    int port = -1;
    int delay_ms = 0;
    bool never_finish = false;
    bool overflowing = false;
    std::FILE* request_log = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "-h" || option == "--help") {
            help();
        }
        // Checked before the branches below take argv[++i], which would otherwise be the null
        // pointer after the last argument.
        if (i + 1 >= argc &&
            (option == "--port" || option == "--answer-delay-ms" || option == "--request-log")) {
            usage(("argument " + option + ": expected one argument").c_str());
        }
        if (option == "--port") {
            port = number_argument(argv[++i], 0, 65535, "--port");
        } else if (option == "--answer-delay-ms") {
            delay_ms = number_argument(argv[++i], 0, 600000, "--answer-delay-ms");
        } else if (option == "--never-finish") {
            never_finish = true;
        } else if (option == "--overflowing") {
            overflowing = true;
        } else if (option == "--request-log") {
            request_log = std::fopen(argv[++i], "a");
            if (request_log == nullptr) {
                usage((std::string("cannot open the request log ") + argv[i]).c_str());
            }
        } else {
            usage(("unrecognized arguments: " + option).c_str());
        }
    }
    if (port < 0) {
        usage("the following arguments are required: --port");
    }
    // A client that hangs up before its answer, likely with a long delay, would otherwise end the
    // process by SIGPIPE; with the signal ignored, the write just fails.
    std::signal(SIGPIPE, SIG_IGN);
    const int fd = loopback_socket(port);
    if (fd < 0) {
        std::fprintf(stderr, "orla-device-sim: cannot listen on 127.0.0.1:%d: %s\n", port,
                     std::strerror(errno));
        return 1;
    }

    // A local object is enough, because xmlrpc_server_abyss serves the requests inside the call
    // below. From here on the name hides the device function.
    Device device(delay_ms, never_finish, overflowing, request_log);
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_registry* registry = xmlrpc_registry_new(&env);
    // A new request needs a row here. The names are the constants the handlers also pass to answer
    // for the log.
    const struct {
        const char* name;
        xmlrpc_method2 function;
    } methods[] = {
        {SET_SETTINGS, set_settings},
        {GET_SETTINGS, get_settings},
        {CALIBRATE, calibrate},
        {TRIGGER_MEASUREMENT, trigger_measurement},
        {GET_LAST_OPERATION_RESULT, get_last_operation_result},
        {GET_IV_CURVE, get_iv_curve},
        {GET_STATUS_BUTTONS, get_status_buttons},
        {GET_TEMP_PROBES, get_temp_probes},
        {GET_COEFFICIENTS, get_coefficients},
        {SET_COEFFICIENTS, set_coefficients},
    };
    for (const auto& method : methods) {
        xmlrpc_method_info3 info{};
        info.methodName = method.name;
        info.methodFunction = method.function;
        info.serverInfo = &device;
        xmlrpc_registry_add_method3(&env, registry, &info);
    }

    xmlrpc_server_abyss_parms parms{};
    parms.config_file_name = nullptr;
    parms.registryP = registry;
    parms.log_file_name = nullptr;
    parms.keepalive_timeout = 15;
    parms.keepalive_max_conn = 1000;
    parms.timeout = 10;
    parms.dont_advertise = 1;
    // Tells the server to use the socket that is already listening instead of opening one by port
    // number.
    parms.socket_bound = 1;
    parms.socket_handle = fd;
    std::printf("orla-device-sim: listening on 127.0.0.1:%d\n", port);
    // Standard output is fully buffered on a pipe, so without the flush a program waiting for this
    // line would not see it while the server runs.
    std::fflush(stdout);
    // The size argument tells the library which fields are filled in, up to socket_handle; setting
    // a later field means naming that one here.
    xmlrpc_server_abyss(&env, &parms, XMLRPC_APSIZE(socket_handle));
    if (env.fault_occurred) {
        std::fprintf(stderr, "orla-device-sim: %s\n", env.fault_string);
        return 1;
    }
    return 0;
}
