#pragma once

// The contract every IV measurer implements, so that the measurement system and the measuring
// worker drive any measurer alike: set_settings, then trigger_measurement, poll
// measurement_is_ready, get_last_iv_curve. The shared behaviours live here once: the curve
// cache, the frozen flag, close-on-error and the named-property table.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/close_on_error.h"
#include "core/elements/iv_curve.h"
#include "core/elements/json_convertible.h"
#include "core/elements/measurement_settings.h"
#include "core/errors.h"
#include "core/ivmeasurer/measurer_clock.h"
#include "core/ivmeasurer/readiness_pace.h"

namespace tarvel::core {

struct IVMeasurerIdentityInformation {
    std::string manufacturer;
    std::string device_class;  // also names the settings file
    std::string device_name;
    std::array<int, 3> hardware_version{};  // major, minor, bugfix
    std::array<int, 3> firmware_version{};
    std::string name;
    int rank = 0;

    bool operator==(const IVMeasurerIdentityInformation& other) const;
};

// Value of a named measurer property.
using ParameterValue = std::variant<bool, int, double, std::string>;

class IVMeasurerBase {
  public:
    // A null clock means the steady clock.
    explicit IVMeasurerBase(std::string url = {}, std::string name = {},
                            std::shared_ptr<MeasurerClock> clock = nullptr);
    virtual ~IVMeasurerBase();
    IVMeasurerBase(const IVMeasurerBase&) = delete;
    IVMeasurerBase& operator=(const IVMeasurerBase&) = delete;

    // Runs the device's calibration; the result code, when the device gives one.
    virtual std::optional<int> calibrate() = 0;
    virtual IVMeasurerIdentityInformation get_identity_information() = 0;
    virtual MeasurementSettings get_settings() = 0;
    // True when a started measurement has finished; false while frozen.
    virtual bool measurement_is_ready() = 0;
    // Opens the device and puts the default settings into force.
    virtual void open_device() = 0;
    // Closes and reopens the device; false (not an error) when reopening fails with a runtime
    // or operating-system error.
    virtual bool reconnect() = 0;
    virtual void set_settings(const MeasurementSettings& settings) = 0;
    // Starts one measurement; does nothing while frozen.
    virtual void trigger_measurement() = 0;
    // Closes the device; never fails.
    virtual void close_device() noexcept = 0;

    // Seconds from a trigger until the device should report ready under the settings in
    // force, as the measurer knows them; absent when it cannot tell.
    virtual std::optional<double> expected_ready_seconds() const { return std::nullopt; }
    // The shortest pause between two readiness polls that the device takes: none for a device
    // on a local port.
    virtual double min_poll_seconds() const { return 0.0; }
    // When to ask this measurer whether its measurement is ready, at the given pace.
    PollSchedule poll_schedule(const ReadinessPace& pace) const {
        return pace.schedule(expected_ready_seconds(), min_poll_seconds());
    }

    // The curve of the last finished measurement, post-processed; also stored as the cached
    // curve. A failing read stores nothing.
    IVCurve get_last_iv_curve();
    // The last curve, even while a new one is not ready; ValueError "Cache is empty" when
    // there is none.
    IVCurve get_last_cached_iv_curve();
    // Blocking: trigger, poll at the measurer's readiness pace (on its clock) until ready,
    // read; a RuntimeError when the device stays not ready past the settings' readiness
    // time-out. While frozen, the last cached curve.
    IVCurve measure_iv_curve();
    // The pace of measure_iv_curve; the device makers' 50 ms unless set.
    void set_readiness_pace(const ReadinessPace& pace) { pace_ = pace; }

    void freeze() { frozen_ = true; }
    void unfreeze() { frozen_ = false; }
    bool is_freezed() const { return frozen_; }

    // Contents of the device class's settings file in the run tree's core/ivmeasurer/, or an
    // empty object when there is none.
    Json get_all_settings();

    std::optional<ParameterValue> get_current_value_of_parameter(const std::string& name) const;
    // Sets the property only when the measurer has one of that name; otherwise nothing happens.
    void set_value_to_parameter(const std::string& name, const ParameterValue& value);

    const std::string& url() const { return url_; }
    const std::string& name() const { return name_; }
    void set_name(const std::string& name) { name_ = name; }
    // For texts about the measurer: "ref (com:///dev/ttyACM0)", or what it has of the two.
    std::string description() const;

    // "Tarvel virtual device" -> "Tarvel_virtual_device_settings.json"
    static std::string settings_file_name(const std::string& device_class);

  protected:
    // Reads the last finished curve; get_last_iv_curve caches what this returns.
    virtual IVCurve read_last_iv_curve() = 0;

    // Runs a device operation; a RuntimeError or OSError (any specialisation) closes the
    // device first and is then rethrown unchanged. Other errors pass untouched.
    template <typename Operation>
    auto close_on_error(Operation&& operation) -> decltype(operation()) {
        return core::close_on_error(std::forward<Operation>(operation), [this] { close_device(); });
    }

    MeasurerClock& clock() const { return *clock_; }

    // open_device(); false instead of a RuntimeError or OSError (any specialisation).
    bool try_open_device();

    // The curve handed out last, for measurers that fall back to it; and storing one.
    const std::optional<IVCurve>& cached_curve() const { return cached_curve_; }
    void cache_curve(const IVCurve& curve) { cached_curve_ = curve; }

    struct Parameter {
        std::function<ParameterValue()> get;
        std::function<void(const ParameterValue&)> set;
    };
    // Registers a named property for get_current_value_of_parameter / set_value_to_parameter.
    void register_parameter(const std::string& name, Parameter parameter);
    // A property value as a real (bool, int or double) or as a text; TypeError naming the
    // property otherwise.
    static double parameter_number(const ParameterValue& value, const std::string& name);
    static std::string parameter_text(const ParameterValue& value, const std::string& name);

  private:
    std::string url_;
    std::string name_;
    std::shared_ptr<MeasurerClock> clock_;
    std::optional<IVCurve> cached_curve_;
    bool frozen_ = false;
    ReadinessPace pace_;
    std::map<std::string, Parameter> parameters_;
};

}  // namespace tarvel::core
