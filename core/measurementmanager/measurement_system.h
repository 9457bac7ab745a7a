#pragma once

// The measurers that work together, driven as one: the same settings, calibration, triggering,
// waiting and reconnection for all of them. The measuring worker relies on index 0 being
// channel A (reference) and index 1 channel B (test). A single measurer goes through a system
// too, so that its users have one code path. Analog multiplexers, after the measurers, switch
// one measurer among many pins; the system switches and reconnects them with the measurers.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/analogmultiplexer/analog_multiplexer_base.h"
#include "core/elements/iv_curve.h"
#include "core/elements/measurement_settings.h"
#include "core/ivmeasurer/iv_measurer_base.h"
#include "core/ivmeasurer/measurer_clock.h"

namespace tarvel::core {

class MeasurementSystem {
  public:
    using Measurers = std::vector<std::unique_ptr<IVMeasurerBase>>;
    using Multiplexers = std::vector<std::unique_ptr<AnalogMultiplexerBase>>;

    // Takes the measurers and multiplexers as created (possibly open); the system opens none
    // of them. The clock paces the readiness polls; null means the steady clock.
    explicit MeasurementSystem(Measurers measurers = {}, Multiplexers multiplexers = {},
                               std::shared_ptr<MeasurerClock> clock = nullptr);

    const Measurers& measurers() const { return measurers_; }
    // Every measurer with a non-empty name; of two with the same name the later one.
    const std::map<std::string, IVMeasurerBase*>& measurers_map() const { return measurers_map_; }
    const Multiplexers& multiplexers() const { return multiplexers_; }

    void set_settings(const MeasurementSettings& settings);
    // The settings all measurers share: ValueError "No ivc measurers" on an empty system,
    // "Settings are different for measurers" when they disagree.
    MeasurementSettings get_settings();
    void calibrate();
    void trigger_measurements();
    // Asks every measurer that is not frozen, even after one said no.
    bool measurements_are_ready();
    // Blocking: trigger, poll every READINESS_POLL_INTERVAL on the system's clock until ready,
    // read every curve (frozen ones too). A RuntimeError when not ready within the slowest
    // measurer's readiness time-out.
    std::vector<IVCurve> measure_iv_curves();
    // Reconnects every measurer and then every multiplexer, also after one failed or raised;
    // true when all came back. The first error is raised again once all have been tried.
    bool reconnect();
    // Connects the output on every multiplexer, in order; the first error ends it.
    void set_multiplexer_output(const MultiplexerOutput& output);
    bool has_active_analog_multiplexers() const { return !multiplexers_.empty(); }
    void unfreeze();

  private:
    Measurers measurers_;
    std::map<std::string, IVMeasurerBase*> measurers_map_;
    Multiplexers multiplexers_;
    std::shared_ptr<MeasurerClock> clock_;
};

}  // namespace tarvel::core
