#pragma once

// The measurers that work together, driven as one: the same settings, calibration, triggering,
// waiting and reconnection for all of them. The measuring worker relies on index 0 being
// channel A (reference) and index 1 channel B (test). A single measurer goes through a system
// too, so that its users have one code path.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/elements/iv_curve.h"
#include "core/elements/measurement_settings.h"
#include "core/ivmeasurer/iv_measurer_base.h"

namespace tarvel::core {

class MeasurementSystem {
  public:
    using Measurers = std::vector<std::unique_ptr<IVMeasurerBase>>;

    // Takes the measurers as created (possibly open); the system opens none of them.
    explicit MeasurementSystem(Measurers measurers = {});

    const Measurers& measurers() const { return measurers_; }
    // Every measurer with a non-empty name; of two with the same name the later one.
    const std::map<std::string, IVMeasurerBase*>& measurers_map() const { return measurers_map_; }

    void set_settings(const MeasurementSettings& settings);
    // The settings all measurers share: ValueError "No ivc measurers" on an empty system,
    // "Settings are different for measurers" when they disagree.
    MeasurementSettings get_settings();
    void calibrate();
    void trigger_measurements();
    // Asks every measurer that is not frozen, even after one said no.
    bool measurements_are_ready();
    // Blocking: trigger, poll every 50 ms until ready, read every curve (frozen ones too). A
    // RuntimeError when not ready within the slowest measurer's readiness time-out.
    std::vector<IVCurve> measure_iv_curves();
    // Reconnects every measurer, also after one failed or raised; true when all came back.
    // An error of a measurer is raised again once all have been tried.
    bool reconnect();
    void unfreeze();

  private:
    Measurers measurers_;
    std::map<std::string, IVMeasurerBase*> measurers_map_;
};

}  // namespace tarvel::core
