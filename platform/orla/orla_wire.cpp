/*
 * Converts the device's records to XML-RPC values and back, so that a sender and a receiver that
 * link this code agree on member names and types. The *_value functions build a value that the
 * caller must release; the read_* functions take one apart and report trouble through env, which
 * the caller has to check before using the record. Integers pass through as_int and as_uint, and
 * curves through doubles_value and read_doubles. The coefficient record is the exception to named
 * members: it travels as one block of raw bytes.
 */
#include "platform/orla/orla_wire.h"

#include <cstdlib>
#include <cstring>

namespace tarvel::platform::orla {
namespace {

// XML-RPC integers are signed 32-bit; the record's counts and codes fit.
int as_int(std::uint32_t value) {
    return static_cast<int>(value);
}

// A negative number from the wire becomes 0. A plain cast would turn -1 into 4294967295, which a
// caller could take for a huge count.
std::uint32_t as_uint(int value) {
    return static_cast<std::uint32_t>(value < 0 ? 0 : value);
}

// Copies an XML-RPC array into out, which must have room for capacity doubles. An array that is
// too long faults before anything is written. A fault on an element ends the loop but still sets
// count, so callers must look at env before they trust count.
void read_doubles(xmlrpc_env* env, xmlrpc_value* array, double* out, std::size_t capacity,
                  std::size_t& count) {
    const int size = xmlrpc_array_size(env, array);
    if (env->fault_occurred) {
        return;
    }
    // The sign is tested first because casting a negative size to size_t would give a huge number.
    // A size equal to capacity is accepted.
    if (size < 0 || static_cast<std::size_t>(size) > capacity) {
        xmlrpc_faultf(env, "curve of %d points, more than %zu", size, capacity);
        return;
    }
    for (int i = 0; i < size && !env->fault_occurred; ++i) {
        xmlrpc_value* item = nullptr;
        xmlrpc_array_read_item(env, array, i, &item);
        if (!env->fault_occurred) {
            xmlrpc_read_double(env, item, &out[i]);
            // Reading an item from the array hands over a reference of our own, which has to be
            // dropped here or each point would leak.
            xmlrpc_DECREF(item);
        }
    }
    count = static_cast<std::size_t>(size);
}

xmlrpc_value* doubles_value(xmlrpc_env* env, const std::vector<double>& values) {
    xmlrpc_value* array = xmlrpc_array_new(env);
    for (std::size_t i = 0; i < values.size() && !env->fault_occurred; ++i) {
        xmlrpc_value* item = xmlrpc_double_new(env, values[i]);
        xmlrpc_array_append_item(env, array, item);
        // The array holds its own reference after the append, so ours is released at once.
        xmlrpc_DECREF(item);
    }
    return array;
}

}  // namespace

// The format string pairs a key (s) with a double (d) or an int (i), and the arguments must follow
// in exactly that order, since varargs are not converted to match. That is why unsigned fields go
// through as_int. A field added here needs the same key and type in read_settings.
xmlrpc_value* settings_value(xmlrpc_env* env, const OrlaSettings& s) {
    return xmlrpc_build_value(
        env, "{s:d,s:d,s:i,s:i,s:d,s:d,s:i,s:i,s:d,s:i}", "sampling_rate_hz", s.sampling_rate_hz,
        "probe_signal_frequency_hz", s.probe_signal_frequency_hz, "number_points",
        as_int(s.number_points), "number_charge_points", as_int(s.number_charge_points),
        "voltage_ampl_v", s.voltage_ampl_v, "max_current_m_a", s.max_current_m_a, "measure_flags",
        as_int(s.measure_flags), "debug_model_type", as_int(s.debug_model_type),
        "debug_model_nominal", s.debug_model_nominal, "trigger_mode", as_int(s.trigger_mode));
}

void read_settings(xmlrpc_env* env, xmlrpc_value* value, OrlaSettings& s) {
    // The i format writes through int pointers, so the unsigned fields are received in these
    // locals and converted afterwards.
    int number_points = 0;
    int number_charge_points = 0;
    int measure_flags = 0;
    int debug_model_type = 0;
    int trigger_mode = 0;
    OrlaSettings read{};
    // The closing * lets the struct carry further members, which are ignored; a listed member that
    // is missing or has another type is a fault.
    xmlrpc_decompose_value(
        env, value, "{s:d,s:d,s:i,s:i,s:d,s:d,s:i,s:i,s:d,s:i,*}", "sampling_rate_hz",
        &read.sampling_rate_hz, "probe_signal_frequency_hz", &read.probe_signal_frequency_hz,
        "number_points", &number_points, "number_charge_points", &number_charge_points,
        "voltage_ampl_v", &read.voltage_ampl_v, "max_current_m_a", &read.max_current_m_a,
        "measure_flags", &measure_flags, "debug_model_type", &debug_model_type,
        "debug_model_nominal", &read.debug_model_nominal, "trigger_mode", &trigger_mode);
    if (env->fault_occurred) {
        return;
    }
    read.number_points = as_uint(number_points);
    read.number_charge_points = as_uint(number_charge_points);
    read.measure_flags = as_uint(measure_flags);
    read.debug_model_type = as_uint(debug_model_type);
    read.trigger_mode = as_uint(trigger_mode);
    // Assigned last, so a faulty answer leaves the caller's record as it was.
    s = read;
}

xmlrpc_value* curve_value(xmlrpc_env* env, const std::vector<double>& voltages,
                          const std::vector<double>& currents) {
    xmlrpc_value* v = doubles_value(env, voltages);
    xmlrpc_value* c = doubles_value(env, currents);
    xmlrpc_value* curve = xmlrpc_build_value(env, "{s:A,s:A}", "voltages", v, "currents", c);
    // The struct took its own references to both arrays, so these two are released and the struct
    // alone keeps them alive.
    xmlrpc_DECREF(v);
    xmlrpc_DECREF(c);
    return curve;
}

// Samples go straight into the caller's record, so after a fault its arrays may be partly
// overwritten while length keeps its old value.
void read_curve(xmlrpc_env* env, xmlrpc_value* value, IvCurve& curve) {
    xmlrpc_value* voltages = nullptr;
    xmlrpc_value* currents = nullptr;
    // The A format returns references that this function owns; they are released at the end, after
    // a failed read too.
    xmlrpc_decompose_value(env, value, "{s:A,s:A,*}", "voltages", &voltages, "currents", &currents);
    if (env->fault_occurred) {
        return;
    }
    std::size_t voltage_count = 0;
    std::size_t current_count = 0;
    read_doubles(env, voltages, curve.voltages, MAX_NUM_POINTS, voltage_count);
    if (!env->fault_occurred) {
        read_doubles(env, currents, curve.currents, MAX_NUM_POINTS, current_count);
    }
    // Points are pairs, so 101 voltages with 100 currents is a fault and length is not set.
    if (!env->fault_occurred && voltage_count != current_count) {
        xmlrpc_faultf(env, "%zu voltages but %zu currents", voltage_count, current_count);
    }
    if (!env->fault_occurred) {
        curve.length = voltage_count;
    }
    xmlrpc_DECREF(voltages);
    xmlrpc_DECREF(currents);
}

xmlrpc_value* buttons_value(xmlrpc_env* env, const Buttons& b) {
    return xmlrpc_build_value(env, "{s:i,s:i}", "gray_button", as_int(b.gray_button), "blue_button",
                              as_int(b.blue_button));
}

void read_buttons(xmlrpc_env* env, xmlrpc_value* value, Buttons& b) {
    int gray = 0;
    int blue = 0;
    xmlrpc_decompose_value(env, value, "{s:i,s:i,*}", "gray_button", &gray, "blue_button", &blue);
    if (!env->fault_occurred) {
        // The braces fill the fields in declaration order, so reordering Buttons would swap the
        // two values without an error.
        b = {as_uint(gray), as_uint(blue)};
    }
}

xmlrpc_value* temperature_value(xmlrpc_env* env, const Temperature& t) {
    return xmlrpc_build_value(env, "{s:i,s:i,s:i,s:i}", "gray_temp", as_int(t.gray_temp),
                              "blue_temp", as_int(t.blue_temp), "overheat_gray",
                              as_int(t.overheat_gray), "overheat_blue", as_int(t.overheat_blue));
}

void read_temperature(xmlrpc_env* env, xmlrpc_value* value, Temperature& t) {
    int gray = 0;
    int blue = 0;
    int overheat_gray = 0;
    int overheat_blue = 0;
    xmlrpc_decompose_value(env, value, "{s:i,s:i,s:i,s:i,*}", "gray_temp", &gray, "blue_temp",
                           &blue, "overheat_gray", &overheat_gray, "overheat_blue", &overheat_blue);
    if (!env->fault_occurred) {
        t = {as_uint(gray), as_uint(blue), as_uint(overheat_gray), as_uint(overheat_blue)};
    }
}

// Sends the record's memory image, so both ends need the same field layout, padding and byte
// order.
xmlrpc_value* coefficients_value(xmlrpc_env* env, const OrlaCoefficients& coefficients) {
    return xmlrpc_base64_new(env, sizeof(coefficients),
                             reinterpret_cast<const unsigned char*>(&coefficients));
}

void read_coefficients(xmlrpc_env* env, xmlrpc_value* value, OrlaCoefficients& coefficients) {
    std::size_t size = 0;
    const unsigned char* bytes = nullptr;
    xmlrpc_read_base64(env, value, &size, &bytes);
    if (env->fault_occurred) {
        return;
    }
    // The size must match exactly before the copy: a shorter block would be read past its end, a
    // longer one would overrun the record.
    if (size == sizeof(coefficients)) {
        std::memcpy(&coefficients, bytes, size);
    } else {
        xmlrpc_faultf(env, "coefficient table of %zu bytes", size);
    }
    // xmlrpc_read_base64 allocates the buffer for its caller, so it is freed on the wrong-size
    // path as well.
    std::free(const_cast<unsigned char*>(bytes));
}

}  // namespace tarvel::platform::orla
