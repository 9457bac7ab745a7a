/*
 * Drives an ORLA measurer through the orla library, which reaches it at the host and port taken
 * from the URL. Settings are checked, turned into a device record, sent and waited for; reading
 * them back refreshes record_ and extra_ from the device. record_ is shared state: it also gives
 * the expected measurement time and the size, period and frequency used when a curve is read. An
 * Error while fetching a curve is logged and answered with the cached curve instead of being
 * thrown.
 */
#include "core/ivmeasurer/orla/iv_measurer_orla.h"

#include <QString>
#include <cmath>

#include "core/errors.h"
#include "core/ivmeasurer/curve_processing.h"
#include "core/ivmeasurer/orla/orla_combinations.h"
#include "core/ivmeasurer/orla/orla_library.h"
#include "core/ivmeasurer/orla/orla_status.h"
#include "core/ivmeasurer/readiness_pace.h"
#include "core/log.h"

namespace tarvel::core {
namespace {

// Seconds between two status queries in wait_for_completion().
constexpr double COMPLETION_POLL_INTERVAL = 0.2;
// Above this probe frequency a period has too few points to show, so curves are interpolated.
constexpr double INTERPOLATION_FREQUENCY = 20000;

// Empty parts are kept, so "a::b" gives three parts and an empty text gives one empty part. The
// result therefore has at least one element, and parse_url() can rely on the number of separators.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// QString lowers case independently of the process locale, so the comparisons with fixed words
// below do not change with the user's language.
std::string lower(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

// The host goes into the URL of every request: only a host name or an IPv4 address may, so
// that it cannot change the request's path, user or port.
bool plain_host(const std::string& host) {
    for (char c : host) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!allowed) {
            return false;
        }
    }
    // An empty host passes here, and set_host() deals with it by leaving no server. The empty test
    // must come first, because front() is undefined on an empty string.
    return host.empty() || (host.front() != '-' && host.front() != '.');
}

bool plain_port(const std::string& port) {
    // At most five digits keep the number within 99999, so std::stoi() below cannot overflow.
    if (port.empty() || port.size() > 5) {
        return false;
    }
    for (char c : port) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const int number = std::stoi(port);
    // Refuses 0 and 65536 to 99999, which the digit checks let through. Leading zeros are
    // accepted, and the port stays text as it was written.
    return number >= 1 && number <= 65535;
}

}  // namespace

// Compares exactly, with no tolerance for model_nominal. A field added to the struct must be added
// here too, or a difference in it goes unnoticed.
bool OrlaExtraValues::operator==(const OrlaExtraValues& other) const {
    return flags == other.flags && mode == other.mode && model_nominal == other.model_nominal &&
           model_type == other.model_type && n_charge_points == other.n_charge_points &&
           n_points == other.n_points;
}

MeasurementSettings IVMeasurerOrla::default_settings() {
    return MeasurementSettings(12254, 1000.0, 5.0, 100);
}

OrlaAddress IVMeasurerOrla::parse_url(const std::string& url) {
    const std::vector<std::string> parts = split(url, ':');
    if (parts.size() != 2 && parts.size() != 3) {
        throw ValueError("Wrong address for ORLA measurer: " + url);
    }
    const std::string& address = parts[1];
    // The protocol is matched in any letter case. rfind() with position 0 tests only whether the
    // address starts with the two slashes.
    if (lower(parts[0]) != "xmlrpc" || address.rfind("//", 0) != 0) {
        throw ValueError("Wrong protocol for ORLA measurer");
    }
    OrlaAddress result{address.substr(2), std::nullopt};
    if (parts.size() == 3) {
        // Without a port part the port stays unset, and set_host() fills in the default.
        result.port = parts[2];
    }
    if (!plain_host(result.host) || (result.port && !plain_port(*result.port))) {
        throw ValueError("Wrong address for ORLA measurer: " + url);
    }
    return result;
}

IVMeasurerOrla::IVMeasurerOrla(std::string url, std::string name, bool defer_open,
                               std::shared_ptr<MeasurerClock> clock)
    : IVMeasurerBase(url, name, std::move(clock)) {
    // The base class was given copies, so url is still intact here. A bad address throws before
    // the library is called.
    const OrlaAddress address = parse_url(url);
    host_ = address.host;
    port_ = address.port;
    register_properties();
    set_host();
    // One opening runs even with defer_open, so the settings have made a round trip through the
    // device before the constructor returns. It has to follow set_host(), which creates the server
    // that the library calls use.
    open_device();
    close_device();
    if (!defer_open) {
        open_device();
    }
}

void IVMeasurerOrla::set_host() {
    if (!port_) {
        // The default is stored in port_ itself, so from here on the port has a value.
        port_ = DEFAULT_PORT;
    }
    if (host_.empty()) {
        TARVEL_LOG_ERROR(QStringLiteral("Server host is empty"));
        server_.reset();
        return;
    }
    // Built from the present text of host_ and port_; after changing either, set_host() must run
    // again.
    server_ = orla::Server{host_.c_str(), port_->c_str()};
}

void IVMeasurerOrla::register_properties() {
    register_parameter("flags", {[this] { return ParameterValue(flags()); },
                                 [this](const ParameterValue& value) {
                                     // The cast drops the fraction, so 7.9 is passed on as 7. The
                                     // other integer properties below do the same.
                                     set_flags(static_cast<int>(parameter_number(value, "flags")));
                                 }});
    register_parameter(
        "mode", {[this] { return ParameterValue(mode()); },
                 [this](const ParameterValue& value) { set_mode(parameter_text(value, "mode")); }});
    register_parameter("model_nominal",
                       {[this] { return ParameterValue(model_nominal()); },
                        [this](const ParameterValue& value) {
                            set_model_nominal(parameter_number(value, "model_nominal"));
                        }});
    register_parameter("model_type", {[this] { return ParameterValue(model_type()); },
                                      [this](const ParameterValue& value) {
                                          set_model_type(parameter_text(value, "model_type"));
                                      }});
    register_parameter("n_charge_points", {[this] { return ParameterValue(n_charge_points()); },
                                           [this](const ParameterValue& value) {
                                               set_n_charge_points(static_cast<int>(
                                                   parameter_number(value, "n_charge_points")));
                                           }});
    register_parameter("n_points",
                       {[this] { return ParameterValue(n_points()); },
                        [this](const ParameterValue& value) {
                            set_n_points(static_cast<int>(parameter_number(value, "n_points")));
                        }});
}

// Builds the record to send. The point count and measure flags are constants here; of the extra
// values, the charge points, model type, model nominal and mode go into the record.
orla::OrlaSettings IVMeasurerOrla::device_record(const MeasurementSettings& settings,
                                                 const OrlaExtraValues& extra) {
    // Value initialisation zeroes the fields that are not assigned below.
    orla::OrlaSettings record{};
    record.sampling_rate_hz = settings.sampling_rate;
    record.number_points = orla::N_POINTS;
    record.number_charge_points = static_cast<std::uint32_t>(extra.n_charge_points);
    record.measure_flags = FLAGS;
    record.probe_signal_frequency_hz = settings.probe_signal_frequency;
    record.voltage_ampl_v = settings.max_voltage;
    const double current = 1000.0 * settings.max_voltage / settings.internal_resistance;
    // The device takes a current limit in mA instead of a resistance: 5 V over 1000 ohms gives 5,
    // and 5 V over 4750 ohms gives 1.05, cut to 1. Below 1 mA one decimal is kept, as 1.2 V over
    // 4750 ohms gives 0.25 and is sent as 0.3; cutting it would send 0, by which settings_of()
    // would then divide.
    record.max_current_m_a = current < 1 ? std::round(current * 10) / 10 : std::trunc(current);
    const std::string model = lower(extra.model_type);
    // An unknown model type becomes "none" without an error, and likewise any mode other than
    // "manual" becomes automatic below.
    record.debug_model_type = model == "capacitor"  ? orla::COMPONENT_MODEL_TYPE_CAPACITOR
                              : model == "resistor" ? orla::COMPONENT_MODEL_TYPE_RESISTOR
                                                    : orla::COMPONENT_MODEL_TYPE_NONE;
    record.trigger_mode = lower(extra.mode) == "manual" ? orla::MODE_MANUAL : orla::MODE_AUTO;
    record.debug_model_nominal = extra.model_nominal;
    return record;
}

MeasurementSettings IVMeasurerOrla::settings_of(const orla::OrlaSettings& record) {
    // Inverse of the current limit in device_record(). As that limit was cut to whole mA, the
    // quotient can miss the resistance that was set: 111 ohms at 5 V is sent as 45 mA and comes
    // back as 111.1, cut to 111. Results from 110 to 112 are all taken as 111 before
    // get_settings() checks the combination.
    double resistance = std::trunc(1000.0 * record.voltage_ampl_v / record.max_current_m_a);
    if (resistance >= 110 && resistance <= 112) {
        resistance = 111;
    }
    std::optional<double> precharge;
    const double delay = record.number_charge_points / record.sampling_rate_hz;
    // Only a precharge of at least one second is reported, with its fraction. At 12254 Hz, 24508
    // charge points give 2 s, while 6127 points give 0.5 s and leave the precharge unset.
    if (std::trunc(delay) != 0) {
        precharge = delay;
    }
    return MeasurementSettings(std::trunc(record.sampling_rate_hz), resistance,
                               record.voltage_ampl_v, std::trunc(record.probe_signal_frequency_hz),
                               precharge);
}

// Inverse of the extra part of device_record(), using the same fallbacks "none" and "auto". The
// words come back in lower case, so a mode set as "Manual" reads back as "manual".
OrlaExtraValues IVMeasurerOrla::extra_values_of(const orla::OrlaSettings& record) {
    OrlaExtraValues extra;
    extra.n_points = static_cast<int>(record.number_points);
    extra.n_charge_points = static_cast<int>(record.number_charge_points);
    extra.flags = static_cast<int>(record.measure_flags);
    extra.model_type = record.debug_model_type == orla::COMPONENT_MODEL_TYPE_RESISTOR ? "resistor"
                       : record.debug_model_type == orla::COMPONENT_MODEL_TYPE_CAPACITOR
                           ? "capacitor"
                           : "none";
    extra.mode = record.trigger_mode == orla::MODE_MANUAL ? "manual" : "auto";
    extra.model_nominal = record.debug_model_nominal;
    return extra;
}

// Checks the count before read_curve() uses it as the length for reading the received arrays. All
// limits are inclusive, so a period that takes up all the received points is accepted.
std::size_t IVMeasurerOrla::curve_point_count(std::uint32_t period_points, std::size_t received) {
    // Fewer than two points are no curve; points beyond those sent, or beyond the record that
    // holds them whatever length the library claims, are not there to read.
    if (period_points < IVCurve::MIN_POINTS || period_points > received ||
        period_points > orla::MAX_NUM_POINTS) {
        throw RuntimeError("Getting IV-curve failed: " + std::to_string(period_points) +
                           " points in a period of " + std::to_string(received) +
                           (received > orla::MAX_NUM_POINTS
                                ? " (the record holds " + std::to_string(orla::MAX_NUM_POINTS) + ")"
                                : std::string()));
    }
    return period_points;
}

void IVMeasurerOrla::set_settings(const MeasurementSettings& settings) {
    close_on_error([&] {
        // Checked before record_ is changed and before the device is called, so a refused
        // combination leaves both alone.
        orla::check_combination(settings);
        record_ = device_record(settings, extra_);
        const orla::OrlaStatus status = orla::library().set_settings(server(), &record_);
        if (status != orla::ORLA_OK) {
            TARVEL_LOG_ERROR(QStringLiteral("SetSettings failed on ORLA device: %1")
                                 .arg(QString::fromStdString(orla::status_text(status))));
            // The error itself says why and on which device, not only the log line above it.
            throw RuntimeError("SetSettings failed on ORLA device " + description() + ": " +
                               orla::status_text(status));
        }
        wait_for_completion();
        // Reached only when the device accepted the settings and the wait did not time out.
        // open_device() sends settings_ again, so a failed change is not repeated at the next
        // opening.
        settings_ = settings;
    });
}

MeasurementSettings IVMeasurerOrla::get_settings() {
    return close_on_error([&] {
        orla::library().get_settings(server(), &record_);
        const MeasurementSettings settings = settings_of(record_);
        // The check comes before extra_ is replaced, so the extra values change only with an
        // accepted combination. settings_ is not touched: reopening sends what was last set, not
        // what was last read.
        orla::check_combination(settings);
        extra_ = extra_values_of(record_);
        return settings;
    });
}

void IVMeasurerOrla::open_device() {
    close_on_error([&] {
        // The write sends the present extra values along with settings_; the read that follows
        // replaces them with those the device reports.
        set_settings(settings_);
        get_settings();
        wait_for_completion();
    });
}

bool IVMeasurerOrla::reconnect() {
    return try_open_device();
}

void IVMeasurerOrla::wait_for_completion() {
    // The device may report a failure for good; only "in progress" is worth waiting for, and
    // not for ever.
    const double deadline = clock().now() + COMPLETION_TIMEOUT;
    for (;;) {
        const orla::OrlaStatus status = orla::library().get_last_operation_result(server());
        if (status != orla::ORLA_IN_PROGRESS) {
            return;
        }
        // Tested after the status query, so the device is asked at least once and an operation
        // that ends right at the deadline still counts as finished.
        if (clock().now() >= deadline) {
            throw RuntimeError("ORLA device " + description() +
                               " did not finish the operation in " +
                               std::to_string(static_cast<int>(COMPLETION_TIMEOUT)) + " s");
        }
        clock().sleep_for(COMPLETION_POLL_INTERVAL);
    }
}

void IVMeasurerOrla::trigger_measurement() {
    close_on_error([&] {
        // A frozen measurer sends nothing, so the device keeps its last measurement.
        if (!is_freezed()) {
            orla::library().trigger_measurement(server());
        }
    });
}

bool IVMeasurerOrla::measurement_is_ready() {
    return close_on_error([&] {
        if (is_freezed()) {
            return false;
        }
        return orla::operation_finished(orla::library().get_last_operation_result(server()),
                                        description());
    });
}

std::optional<double> IVMeasurerOrla::expected_ready_seconds() const {
    // Written as a negated condition so that NaN also ends here. It covers a record not yet filled
    // as well, and keeps the division below away from a zero rate.
    if (!(record_.sampling_rate_hz > 0.0 && record_.probe_signal_frequency_hz > 0.0)) {
        return std::nullopt;
    }
    // The second argument is the precharge in seconds: 24508 charge points at 12254 Hz add 2 s.
    return measurement_seconds(record_.probe_signal_frequency_hz,
                               record_.number_charge_points / record_.sampling_rate_hz);
}

std::optional<int> IVMeasurerOrla::calibrate() {
    // The general interface passes no calibration type, so callers use the overload with a type or
    // one of the four named methods below.
    throw TypeError("ORLA device calibration needs a calibration type");
}

void IVMeasurerOrla::calibrate(std::uint8_t calibration_type) {
    close_on_error([&] {
        // Only a negative result counts as failure. It is logged and not thrown, so the caller
        // cannot tell it from success.
        if (orla::library().calibrate(server(), calibration_type) < 0) {
            TARVEL_LOG_ERROR(QStringLiteral("Failed to calibrate"));
        }
    });
}

void IVMeasurerOrla::calibrate_fast_and_closed() {
    calibrate(orla::FAST_CLOSE_CALIBRATE);
}

void IVMeasurerOrla::calibrate_fast_and_open() {
    calibrate(orla::FAST_OPEN_CALIBRATE);
}

void IVMeasurerOrla::calibrate_full_and_closed() {
    calibrate(orla::FULL_CLOSE_CALIBRATE_AND_SAVE);
}

void IVMeasurerOrla::calibrate_full_and_open() {
    calibrate(orla::FULL_OPEN_CALIBRATE_AND_SAVE);
}

IVMeasurerIdentityInformation IVMeasurerOrla::get_identity_information() {
    return close_on_error([&] {
        // Fixed values; the device is not asked, so this says nothing about whether it can be
        // reached.
        return IVMeasurerIdentityInformation{
            "Ostrel", "ORLA device", "ORLA device", {0, 0, 0}, {1, 0, 1}, "ORLA device", 1};
    });
}

IVCurve IVMeasurerOrla::get_last_iv_curve(bool raw) {
    if (!raw) {
        return get_last_iv_curve();
    }
    IVCurve curve = close_on_error([&] { return read_curve(true); });
    // A raw curve is cached as well, because this path bypasses get_last_iv_curve() without
    // arguments.
    cache_curve(curve);
    return curve;
}

IVCurve IVMeasurerOrla::read_last_iv_curve() {
    return close_on_error([&] { return read_curve(false); });
}

// Fetches the measured points, keeps one period, scales the currents and, unless raw, smooths the
// curve. Both public ways of reading a curve end here.
IVCurve IVMeasurerOrla::read_curve(bool raw) {
    orla::IvCurve received;
    std::size_t n = 0;
    try {
        const orla::Api& api = orla::library();
        // Must come first: the refreshed record sets how many points are requested, how many make
        // up a period and, through the frequency, whether the curve is interpolated.
        api.get_settings(server(), &record_);
        if (api.get_iv_curve(server(), &received, record_.number_points) != orla::ORLA_OK) {
            throw RuntimeError("Getting IV-curve failed");
        }
        n = curve_point_count(api.get_number_points_for_single_period(&record_), received.length);
    } catch (const Error& e) {
        TARVEL_LOG_ERROR(QStringLiteral("Curve was not received. Something went wrong: %1")
                             .arg(QString::fromStdString(e.message())));
        // The Error ends here, so close_on_error() around this method does not see it. The cached
        // curve is returned before the scaling below, which would otherwise divide its currents a
        // second time. With nothing cached the result is a default curve.
        return cached_curve() ? *cached_curve() : IVCurve();
    }
    // Only the first n points, one period, are copied; curve_point_count() has made sure that they
    // exist.
    std::vector<double> currents(received.currents, received.currents + n);
    for (double& current : currents) {
        // Brings mA to A, so 5 becomes 0.005. The raw curve is scaled too; it skips only the
        // interpolation and smoothing.
        current /= 1000.0;
    }
    IVCurve curve(std::move(currents),
                  std::vector<double>(received.voltages, received.voltages + n));
    if (raw) {
        return curve;
    }
    // The comparison is strict, so a curve at exactly 20000 Hz keeps its own points.
    if (record_.probe_signal_frequency_hz > INTERPOLATION_FREQUENCY) {
        curve = interpolate_curve(curve, NORMAL_NUM_POINTS);
    }
    // Smoothing comes last, so that at high frequencies it runs over the interpolated points
    // rather than the few measured ones.
    smooth_curve(curve, SMOOTHING_KERNEL_SIZE);
    return curve;
}

}  // namespace tarvel::core
