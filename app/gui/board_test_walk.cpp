/*
 * Keeps one board test request between start and end. start copies the plan twice, once as the
 * shared reference and once stripped of its curves; pin_left fills the stripped copy pin by pin,
 * and end hands the request over and leaves the walk inactive.
 */
#include "app/gui/board_test_walk.h"

namespace tarvel::app {

void BoardTestWalk::start(const core::Board& plan, const QString& plan_path, const QString& label,
                          double threshold) {
    appcore::results::BoardTestRequest request;
    request.plan = std::make_shared<const core::Board>(plan);
    request.tested = plan;
    request.tested.image.reset();
    for (core::Element& element : request.tested.elements) {
        for (core::Pin& pin : element.pins) {
            // A pin the operator never leaves stays without measurements, so the plan's own curves
            // cannot pass for measured ones.
            pin.measurements.clear();
        }
    }
    request.plan_path = plan_path;
    request.board = label;
    request.started = QDateTime::currentDateTimeUtc();
    request.threshold = threshold;
    request_ = std::move(request);
    measured_ = false;
}

void BoardTestWalk::pin_left(int index, core::Measurement shown) {
    if (!request_ || request_->tested.elements.empty() || index < 0) {
        return;
    }
    std::vector<core::Pin>& pins = request_->tested.elements.front().pins;
    if (static_cast<std::size_t>(index) >= pins.size()) {
        return;
    }
    // Coming back to a pin replaces its earlier curve.
    pins[static_cast<std::size_t>(index)].measurements = {std::move(shown)};
    measured_ = true;
}

std::optional<appcore::results::BoardTestRequest> BoardTestWalk::end() {
    // Moving from an optional leaves it engaged, so without the reset below active() would still
    // return true.
    std::optional<appcore::results::BoardTestRequest> ended = std::move(request_);
    request_.reset();
    if (!ended || !measured_) {
        return std::nullopt;
    }
    ended->ended = QDateTime::currentDateTimeUtc();
    return ended;
}

}  // namespace tarvel::app
