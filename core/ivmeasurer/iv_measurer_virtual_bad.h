#pragma once

// A simulated measurer that fails at random, for exercising the error handling and the
// reconnection of its users. Once failed, every device call fails until a reconnection
// succeeds; a reconnection fails again with the same chance.

#include "core/ivmeasurer/iv_measurer_virtual.h"

namespace tarvel::core {

class IVMeasurerVirtualBad : public IVMeasurerVirtual {
  public:
    // fail_chance in [0, 1]: 0 never fails, 1 fails at every call. Opening (unless defer_open)
    // already runs the failure step.
    explicit IVMeasurerVirtualBad(std::string url = {}, std::string name = {},
                                  bool defer_open = false, double fail_chance = 0.01,
                                  std::shared_ptr<MeasurerClock> clock = nullptr);

    // Returns nothing (after the failure step).
    std::optional<int> calibrate() override;
    IVMeasurerIdentityInformation get_identity_information() override;
    MeasurementSettings get_settings() override;
    bool measurement_is_ready() override;
    void set_settings(const MeasurementSettings& settings) override;
    void trigger_measurement() override;
    // Clears the failed state and reopens; false when the reopening failed.
    bool reconnect() override;

    // Also the named property "fail_chance".
    double fail_chance() const { return fail_chance_; }
    void set_fail_chance(double fail_chance) { fail_chance_ = fail_chance; }
    bool is_failed() const { return failed_; }

  protected:
    IVCurve read_last_iv_curve() override;

  private:
    // Enters the failed state with the fail chance; RuntimeError while failed.
    void random_failure_step();

    double fail_chance_;
    bool failed_ = false;
};

}  // namespace tarvel::core
