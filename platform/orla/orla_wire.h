#pragma once

// What the Orla stand-in library and the device simulator say to each other over XML-RPC: the
// method names and the records as XML-RPC values. Both sides link this once.

#include <xmlrpc-c/base.h>

#include <vector>

#include "core/ivmeasurer/orla/orla_records.h"

namespace tarvel::platform::orla {

using namespace tarvel::core::orla;

// Methods of the device; each answers a status (int) unless noted.
inline constexpr const char* SET_SETTINGS = "orla.set_settings";  // (settings)
inline constexpr const char* GET_SETTINGS = "orla.get_settings";  // () -> settings
inline constexpr const char* CALIBRATE = "orla.calibrate";        // (int type)
inline constexpr const char* TRIGGER_MEASUREMENT = "orla.trigger_measurement";
inline constexpr const char* GET_LAST_OPERATION_RESULT = "orla.get_last_operation_result";
inline constexpr const char* GET_IV_CURVE = "orla.get_iv_curve";  // (int points) -> curve
inline constexpr const char* GET_STATUS_BUTTONS = "orla.get_status_buttons";  // () -> buttons
inline constexpr const char* GET_TEMP_PROBES = "orla.get_temp_probes";        // () -> temperature
inline constexpr const char* GET_COEFFICIENTS = "orla.get_coefficients";      // () -> base64
inline constexpr const char* SET_COEFFICIENTS = "orla.set_coefficients";      // (base64)

// A struct value with the record's fields under their C names; the caller owns the result.
xmlrpc_value* settings_value(xmlrpc_env* env, const OrlaSettings& settings);
// Fills the record from a struct value; a fault in env when a field is missing or mistyped.
void read_settings(xmlrpc_env* env, xmlrpc_value* value, OrlaSettings& settings);

// {"voltages": [double...], "currents": [double...]} (volts, milliamperes).
xmlrpc_value* curve_value(xmlrpc_env* env, const std::vector<double>& voltages,
                          const std::vector<double>& currents);
// At most the record's capacity; a fault in env for arrays of different lengths or longer.
void read_curve(xmlrpc_env* env, xmlrpc_value* value, IvCurve& curve);

xmlrpc_value* buttons_value(xmlrpc_env* env, const Buttons& buttons);
void read_buttons(xmlrpc_env* env, xmlrpc_value* value, Buttons& buttons);
xmlrpc_value* temperature_value(xmlrpc_env* env, const Temperature& temperature);
void read_temperature(xmlrpc_env* env, xmlrpc_value* value, Temperature& temperature);

// The record's bytes as base64, and back (a fault for a wrong size).
xmlrpc_value* coefficients_value(xmlrpc_env* env, const OrlaCoefficients& coefficients);
void read_coefficients(xmlrpc_env* env, xmlrpc_value* value, OrlaCoefficients& coefficients);

}  // namespace tarvel::platform::orla
