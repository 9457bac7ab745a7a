#pragma once

// The board the operator walks in the test tab, from its start to its end: the plan it is
// tested against, and on each pin the live curve shown when the operator left it, kept in
// the plan's shape so that the recorder compares pin with pin.

#include <optional>

#include "appcore/results/results_recorder.h"

namespace tarvel::app {

class BoardTestWalk {
  public:
    bool active() const { return request_.has_value(); }

    // Starts a walk of `plan` (its walked element: the first); the clock starts now.
    void start(const core::Board& plan, const QString& plan_path, const QString& label,
               double threshold);
    // The curve shown on pin `index` as the operator left it. A pin the plan no longer has
    // (the plan changed under the walk) is ignored.
    void pin_left(int index, core::Measurement shown);
    // The walk ended now, ready for the recorder; absent when none runs or no pin was
    // measured (a visit to the tab tests no board).
    std::optional<appcore::results::BoardTestRequest> end();

  private:
    std::optional<appcore::results::BoardTestRequest> request_;
    bool measured_ = false;
};

}  // namespace tarvel::app
