#pragma once

// The measurer of the Orla network IV measurer: settings checked against the device's table of
// combinations, converted into the library's record and back, measurements started and polled
// over XML-RPC, curves read and post-processed. Each call of the library is one request to the
// device; there is no connection to keep, so closing does nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "core/ivmeasurer/iv_measurer_base.h"
#include "core/ivmeasurer/orla/orla_records.h"

namespace tarvel::core {

// The device's network address of an "xmlrpc://HOST[:PORT]" URL.
struct OrlaAddress {
    std::string host;
    std::optional<std::string> port;  // absent: the default port

    bool operator==(const OrlaAddress& other) const {
        return host == other.host && port == other.port;
    }
};

// What the device record holds beyond MeasurementSettings: the measurer's public properties.
struct OrlaExtraValues {
    int flags = 1;
    std::string mode = "manual";
    double model_nominal = 1e-07;
    std::string model_type = "capacitor";
    int n_charge_points = 512;
    int n_points = 512;

    bool operator==(const OrlaExtraValues& other) const;
};

class IVMeasurerOrla : public IVMeasurerBase {
  public:
    static constexpr int FLAGS = 1;
    static constexpr int NORMAL_NUM_POINTS = 100;
    static constexpr int SMOOTHING_KERNEL_SIZE = 5;
    static constexpr const char* DEFAULT_PORT = "8888";
    // How long waiting for completion takes an operation that stays in progress.
    static constexpr double COMPLETION_TIMEOUT = 10.0;

    // Parses the URL and checks the host by opening and closing the device (errors leave
    // the construction); then opens the device unless defer_open. A null clock means the
    // steady clock.
    explicit IVMeasurerOrla(std::string url = {}, std::string name = {}, bool defer_open = false,
                            std::shared_ptr<MeasurerClock> clock = nullptr);

    // 12254 Hz sampling, 1000 ohms, 5 V, 100 Hz.
    static MeasurementSettings default_settings();

    // "xmlrpc://HOST[:PORT]", protocol word in any case. ValueError "Wrong protocol for ORLA
    // measurer" for another protocol, and for a host or port that is not a plain host name,
    // IPv4 address or port number.
    static OrlaAddress parse_url(const std::string& url);

    // The device record of settings and extra values; and back (the resistance from the
    // current range, the precharge from the charge points).
    static orla::OrlaSettings device_record(const MeasurementSettings& settings,
                                            const OrlaExtraValues& extra);
    static MeasurementSettings settings_of(const orla::OrlaSettings& record);
    static OrlaExtraValues extra_values_of(const orla::OrlaSettings& record);
    // The points of a period that a received curve record holds: the library's count when it
    // is at least two and within both the points received and the record's capacity
    // (MAX_NUM_POINTS); a RuntimeError "Getting IV-curve failed: ..." otherwise.
    static std::size_t curve_point_count(std::uint32_t period_points, std::size_t received);

    // TypeError: the device's calibration needs a calibration type.
    std::optional<int> calibrate() override;
    // One of the orla::*_CALIBRATE* types; a failure is logged.
    void calibrate(std::uint8_t calibration_type);
    void calibrate_fast_and_closed();
    void calibrate_fast_and_open();
    void calibrate_full_and_closed();
    void calibrate_full_and_open();

    IVMeasurerIdentityInformation get_identity_information() override;
    MeasurementSettings get_settings() override;
    // False while frozen or in progress. A failure status of the device (unreachable, a bad
    // answer) is a RuntimeError: the measurement will never become ready.
    bool measurement_is_ready() override;
    void open_device() override;
    bool reconnect() override;
    void set_settings(const MeasurementSettings& settings) override;
    void trigger_measurement() override;
    void close_device() noexcept override {}
    // By the settings record last sent to or read from the device; absent before either.
    std::optional<double> expected_ready_seconds() const override;
    // Each poll is a request over the network: the device makers' interval, also when a loop
    // is device-paced.
    double min_poll_seconds() const override { return READINESS_POLL_SECONDS; }

    using IVMeasurerBase::get_last_iv_curve;
    // raw: as the device sent it, neither interpolated nor smoothed. Cached like any curve.
    IVCurve get_last_iv_curve(bool raw);

    const std::string& host() const { return host_; }
    const std::optional<std::string>& port() const { return port_; }
    const OrlaExtraValues& extra_values() const { return extra_; }

    // The public properties; also the named properties of the same names.
    int flags() const { return extra_.flags; }
    void set_flags(int flags) { extra_.flags = flags; }
    const std::string& mode() const { return extra_.mode; }
    void set_mode(const std::string& mode) { extra_.mode = mode; }
    double model_nominal() const { return extra_.model_nominal; }
    void set_model_nominal(double nominal) { extra_.model_nominal = nominal; }
    const std::string& model_type() const { return extra_.model_type; }
    void set_model_type(const std::string& type) { extra_.model_type = type; }
    int n_charge_points() const { return extra_.n_charge_points; }
    void set_n_charge_points(int points) { extra_.n_charge_points = points; }
    int n_points() const { return extra_.n_points; }
    void set_n_points(int points) { extra_.n_points = points; }

  protected:
    IVCurve read_last_iv_curve() override;

  private:
    void set_host();
    void register_properties();
    void wait_for_completion();
    IVCurve read_curve(bool raw);
    orla::Server* server() { return server_ ? &*server_ : nullptr; }

    std::string host_;
    std::optional<std::string> port_;
    std::optional<orla::Server> server_;
    orla::OrlaSettings record_{};
    MeasurementSettings settings_ = default_settings();
    OrlaExtraValues extra_;
};

}  // namespace tarvel::core
