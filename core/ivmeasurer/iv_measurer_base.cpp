/*
 * Runs the measurement sequence shared by the measurers, on top of the virtual device calls that
 * derived classes supply. A blocking measurement reads the settings, triggers, waits for readiness
 * and fetches the curve, and a copy of each curve fetched this way goes into the cache. Frozen
 * measurers are answered from that cache instead. Named properties work through a table of getter
 * and setter callbacks, and the device class leads to a settings file on disk.
 */
#include "core/ivmeasurer/iv_measurer_base.h"

#include <QFile>

#include "core/ivmeasurer/readiness_wait.h"
#include "core/json_text.h"
#include "core/program_dir.h"

namespace tarvel::core {

bool IVMeasurerIdentityInformation::operator==(const IVMeasurerIdentityInformation& other) const {
    return manufacturer == other.manufacturer && device_class == other.device_class &&
           device_name == other.device_name && hardware_version == other.hardware_version &&
           firmware_version == other.firmware_version && name == other.name && rank == other.rank;
}

IVMeasurerBase::IVMeasurerBase(std::string url, std::string name,
                               std::shared_ptr<MeasurerClock> clock)
    : url_(std::move(url)),
      name_(std::move(name)),
      clock_(clock ? std::move(clock) : steady_measurer_clock()) {}

IVMeasurerBase::~IVMeasurerBase() = default;

IVCurve IVMeasurerBase::get_last_iv_curve() {
    IVCurve curve = read_last_iv_curve();
    // Reached only when the read succeeded, so after a failed read the cache still holds the
    // earlier curve.
    cache_curve(curve);
    return curve;
}

bool IVMeasurerBase::try_open_device() {
    try {
        open_device();
        return true;
    } catch (const RuntimeError&) {
        return false;
    } catch (const OSError&) {
        return false;
    }
}

IVCurve IVMeasurerBase::get_last_cached_iv_curve() {
    // A finished measurement is fetched first, which also refreshes the cache. A frozen measurer
    // reports not ready by contract, so it falls through to the stored curve.
    if (measurement_is_ready()) {
        return get_last_iv_curve();
    }
    if (!cached_curve_) {
        throw ValueError("Cache is empty");
    }
    return *cached_curve_;
}

IVCurve IVMeasurerBase::measure_iv_curve() {
    if (is_freezed()) {
        return get_last_cached_iv_curve();
    }
    // Asked before the trigger, so a failure to read the settings leaves no measurement started.
    const double timeout = readiness_timeout(get_settings());
    trigger_measurement();
    // The wait uses the measurer's own clock, so the polling pauses and the time-out follow
    // whichever clock was given to the constructor.
    wait_until_ready([this] { return measurement_is_ready(); },
                     ReadinessWait{*clock_, poll_schedule(pace_), timeout}, description());
    return get_last_iv_curve();
}

std::string IVMeasurerBase::description() const {
    if (name_.empty() || url_.empty()) {
        return name_.empty() ? url_ : name_;
    }
    return name_ + " (" + url_ + ")";
}

std::string IVMeasurerBase::settings_file_name(const std::string& device_class) {
    std::string file = device_class + " settings.json";
    for (char& c : file) {
        if (c == ' ') {
            c = '_';
        }
    }
    return file;
}

Json IVMeasurerBase::get_all_settings() {
    const std::string file_name = settings_file_name(get_identity_information().device_class);
    QFile file(
        runtime_path(QStringLiteral("core/ivmeasurer/") + QString::fromStdString(file_name)));
    // A missing file simply means no settings, while one that exists but cannot be opened is an
    // error.
    if (!file.exists()) {
        return Json::object();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw OSError("Can not read measurer settings file " + file.fileName().toStdString() +
                      ": " + file.errorString().toStdString());
    }
    const QByteArray text = file.readAll();
    return parse_json_text(text.constData(), text.constData() + text.size(),
                           "Invalid measurer settings file " + file.fileName().toStdString());
}

std::optional<ParameterValue> IVMeasurerBase::get_current_value_of_parameter(
    const std::string& name) const {
    const auto it = parameters_.find(name);
    if (it == parameters_.end()) {
        return std::nullopt;
    }
    return it->second.get();
}

void IVMeasurerBase::set_value_to_parameter(const std::string& name, const ParameterValue& value) {
    const auto it = parameters_.find(name);
    if (it != parameters_.end()) {
        it->second.set(value);
    }
}

void IVMeasurerBase::register_parameter(const std::string& name, Parameter parameter) {
    // Registering a name again replaces the earlier callbacks.
    parameters_[name] = std::move(parameter);
}

double IVMeasurerBase::parameter_number(const ParameterValue& value, const std::string& name) {
    // get_if matches only the alternative actually held, so each type needs its own test: int 3
    // gives 3.0, true gives 1.0, and the text "3" ends in the TypeError.
    if (const double* real = std::get_if<double>(&value)) {
        return *real;
    }
    if (const int* whole = std::get_if<int>(&value)) {
        return *whole;
    }
    if (const bool* flag = std::get_if<bool>(&value)) {
        return *flag ? 1.0 : 0.0;
    }
    throw TypeError("Parameter '" + name + "' should be a number");
}

std::string IVMeasurerBase::parameter_text(const ParameterValue& value, const std::string& name) {
    if (const std::string* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    throw TypeError("Parameter '" + name + "' should be a string");
}

}  // namespace tarvel::core
