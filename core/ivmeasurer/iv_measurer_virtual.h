#pragma once

// A measurer without hardware: it computes the curve of a resistor or a capacitor under the
// settings in force, adds noise and post-processes it like the hardware measurers do. The
// measuring worker makes one for every channel whose path is "virtual".

#include <limits>
#include <memory>
#include <string>

#include "core/ivmeasurer/iv_measurer_base.h"
#include "core/ivmeasurer/virtual_curve_model.h"

namespace tarvel::core {

class IVMeasurerVirtual : public IVMeasurerBase {
  public:
    static constexpr int NORMAL_NUM_POINTS = 100;
    static constexpr int SMOOTHING_KERNEL_SIZE = 5;

    // Opens the simulated device unless defer_open. The URL has no meaning for the simulation.
    // A null clock means the steady clock.
    explicit IVMeasurerVirtual(std::string url = {}, std::string name = {}, bool defer_open = false,
                               std::shared_ptr<MeasurerClock> clock = nullptr);

    // 10000 Hz sampling, 4750 ohms, 5 V, 100 Hz, no precharge.
    static MeasurementSettings default_settings();

    std::optional<int> calibrate() override;
    IVMeasurerIdentityInformation get_identity_information() override;
    MeasurementSettings get_settings() override;
    bool measurement_is_ready() override;
    void open_device() override;
    bool reconnect() override;
    void set_settings(const MeasurementSettings& settings) override;
    void trigger_measurement() override;
    void close_device() noexcept override;
    // Two periods of the probe signal in force; the simulation has no precharge.
    std::optional<double> expected_ready_seconds() const override;

    // The simulated component; also the named properties "model", "nominal", "noise_factor"
    // and "phase". Changes take effect at the next trigger.
    const std::string& model() const { return component_.model; }
    void set_model(const std::string& model) { component_.model = model; }
    double nominal() const { return component_.nominal; }
    void set_nominal(double nominal) { component_.nominal = nominal; }
    double noise_factor() const { return component_.noise_factor; }
    void set_noise_factor(double noise_factor) { component_.noise_factor = noise_factor; }
    double phase() const { return component_.phase; }
    void set_phase(double phase) { component_.phase = phase; }

  protected:
    // For derived measurers whose own overrides must take part in opening: constructs closed,
    // and the derived constructor opens.
    struct ConstructClosed {};
    IVMeasurerVirtual(ConstructClosed, std::string url, std::string name,
                      std::shared_ptr<MeasurerClock> clock);

    IVCurve read_last_iv_curve() override;
    // The settings every opening puts into force; default_settings() here.
    virtual MeasurementSettings opening_settings() const { return default_settings(); }
    // RuntimeError "Device is not opened" while closed.
    void require_open() const;

  private:
    void register_component_parameters();

    VirtualComponent component_;
    MeasurementSettings settings_ = default_settings();
    IVCurve raw_curve_;
    bool ready_ = false;
    double ready_time_ = -std::numeric_limits<double>::infinity();
    bool open_ = false;
};

}  // namespace tarvel::core
