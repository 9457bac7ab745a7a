#pragma once

// The constants, status codes and C records of the Orla device library (liborla.so / orla.dll):
// natural alignment, host byte order. The layouts are pinned below; the stand-in library and
// the device simulator in platform/orla use them too.

#include <cstddef>
#include <cstdint>

namespace tarvel::core::orla {

// Component simulated by the device's debug model.
constexpr std::uint32_t COMPONENT_MODEL_TYPE_NONE = 0;
constexpr std::uint32_t COMPONENT_MODEL_TYPE_RESISTOR = 1;
constexpr std::uint32_t COMPONENT_MODEL_TYPE_CAPACITOR = 2;

// Trigger mode: continuous, or one measurement per trigger.
constexpr std::uint32_t MODE_AUTO = 0;
constexpr std::uint32_t MODE_MANUAL = 1;

// Calibration types: fast or full, closed (shorted) or open probes, saved or not.
constexpr std::uint8_t FAST_CLOSE_CALIBRATE = 0;
constexpr std::uint8_t FAST_OPEN_CALIBRATE = 1;
constexpr std::uint8_t FAST_CLOSE_CALIBRATE_AND_SAVE = 2;
constexpr std::uint8_t FAST_OPEN_CALIBRATE_AND_SAVE = 3;
constexpr std::uint8_t FULL_CLOSE_CALIBRATE_AND_SAVE = 4;
constexpr std::uint8_t FULL_OPEN_CALIBRATE_AND_SAVE = 5;

// Default noise amplitudes of the curve comparison, volts and amperes.
constexpr double MIN_VAR_V_DEFAULT = 0.6;
constexpr double MIN_VAR_C_DEFAULT = 0.0002;

constexpr std::uint32_t N_POINTS = 512;       // points requested per measurement
constexpr std::size_t MAX_NUM_POINTS = 1000;  // capacity of the curve record
constexpr std::size_t NUM_COMBINATION = 380;  // entries of each calibration table

// Status of a device function, a signed 8-bit value.
using OrlaStatus = std::int8_t;
constexpr OrlaStatus ORLA_OK = 0;
constexpr OrlaStatus ORLA_IN_PROGRESS = 1;
constexpr OrlaStatus SERVER_RESPONSE_ERROR = -1;
constexpr OrlaStatus INTERNAL_SERVER_ERROR = -2;
constexpr OrlaStatus ORLA_VALUE_ERROR = -3;
constexpr OrlaStatus ORLA_TYPE_ERROR = -4;
constexpr OrlaStatus ORLA_FORMAT_ERROR = -5;
constexpr OrlaStatus ORLA_CONNECTION_ERROR = -6;

struct OrlaSettings {
    double sampling_rate_hz;
    double probe_signal_frequency_hz;
    std::uint32_t number_points;
    std::uint32_t number_charge_points;
    double voltage_ampl_v;
    double max_current_m_a;
    std::uint32_t measure_flags;
    std::uint32_t debug_model_type;  // COMPONENT_MODEL_TYPE_*
    double debug_model_nominal;
    std::uint32_t trigger_mode;  // MODE_*
};

struct IvCurve {
    double voltages[MAX_NUM_POINTS];  // volts
    double currents[MAX_NUM_POINTS];  // milliamperes
    std::size_t length = MAX_NUM_POINTS;
};

struct OrlaCoefficients {
    double probe_freq_array[NUM_COMBINATION];
    double voltage_ampl_array[NUM_COMBINATION];
    double max_current_array[NUM_COMBINATION];
    std::uint32_t limit_resistor_array[NUM_COMBINATION];
    std::uint32_t sense_resistor_array[NUM_COMBINATION];
    std::uint32_t cur_calibration_array[NUM_COMBINATION];
    std::uint32_t volt_calibration_array[NUM_COMBINATION];
    std::uint32_t cur_calibration_kz_array[NUM_COMBINATION];
    std::uint32_t volt_calibration_kz_array[NUM_COMBINATION];
};

// Network address of the device, NUL-terminated UTF-8 texts.
struct Server {
    const char* host;
    const char* port;
};

// Buttons on the two probes.
struct Buttons {
    std::uint32_t gray_button;
    std::uint32_t blue_button;
};

struct Temperature {
    std::uint32_t gray_temp;
    std::uint32_t blue_temp;
    std::uint32_t overheat_gray;
    std::uint32_t overheat_blue;
};

// Returned by value.
struct Version {
    std::uint8_t major;
    std::uint8_t minor;
    std::uint8_t bugfix;
};

#define TARVEL_PIN(Record, Field, Offset) static_assert(offsetof(Record, Field) == (Offset))

static_assert(sizeof(OrlaSettings) == 64);
TARVEL_PIN(OrlaSettings, sampling_rate_hz, 0);
TARVEL_PIN(OrlaSettings, probe_signal_frequency_hz, 8);
TARVEL_PIN(OrlaSettings, number_points, 16);
TARVEL_PIN(OrlaSettings, number_charge_points, 20);
TARVEL_PIN(OrlaSettings, voltage_ampl_v, 24);
TARVEL_PIN(OrlaSettings, max_current_m_a, 32);
TARVEL_PIN(OrlaSettings, measure_flags, 40);
TARVEL_PIN(OrlaSettings, debug_model_type, 44);
TARVEL_PIN(OrlaSettings, debug_model_nominal, 48);
TARVEL_PIN(OrlaSettings, trigger_mode, 56);

static_assert(sizeof(IvCurve) == 16000 + sizeof(std::size_t));
TARVEL_PIN(IvCurve, voltages, 0);
TARVEL_PIN(IvCurve, currents, 8000);
TARVEL_PIN(IvCurve, length, 16000);

static_assert(sizeof(OrlaCoefficients) == 18240);
TARVEL_PIN(OrlaCoefficients, probe_freq_array, 0);
TARVEL_PIN(OrlaCoefficients, voltage_ampl_array, 3040);
TARVEL_PIN(OrlaCoefficients, max_current_array, 6080);
TARVEL_PIN(OrlaCoefficients, limit_resistor_array, 9120);
TARVEL_PIN(OrlaCoefficients, sense_resistor_array, 10640);
TARVEL_PIN(OrlaCoefficients, cur_calibration_array, 12160);
TARVEL_PIN(OrlaCoefficients, volt_calibration_array, 13680);
TARVEL_PIN(OrlaCoefficients, cur_calibration_kz_array, 15200);
TARVEL_PIN(OrlaCoefficients, volt_calibration_kz_array, 16720);

static_assert(sizeof(Server) == 2 * sizeof(const char*));
TARVEL_PIN(Server, port, sizeof(const char*));
static_assert(sizeof(Buttons) == 8);
TARVEL_PIN(Buttons, blue_button, 4);
static_assert(sizeof(Temperature) == 16);
TARVEL_PIN(Temperature, overheat_blue, 12);
static_assert(sizeof(Version) == 3);
TARVEL_PIN(Version, bugfix, 2);

}  // namespace tarvel::core::orla
