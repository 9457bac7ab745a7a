/*
 * Repeats a move callback from a single-shot timer that each tick rearms, with steps that grow
 * until stop is called.
 */
#include "app/gui/scroller.h"

#include <cmath>
#include <limits>

namespace tarvel::app {

Scroller::Scroller(std::function<void(int)> move, QObject* parent)
    : QObject(parent), move_(std::move(move)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Scroller::tick);
}

int Scroller::step_after(int elapsed_ms) {
    const double step = std::round(std::exp(SPEED * elapsed_ms));
    if (!std::isfinite(step) || step > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(step);
}

void Scroller::scroll(int direction) {
    direction_ = direction;
    stopped_ = false;
    timer_.start(FIRST_PERIOD_MS);
    // Called last, after the timer and flag are set, so a stop made from within the callback
    // holds.
    move_(direction);
}

void Scroller::tick() {
    if (stopped_) {
        return;
    }
    timer_.start(PERIOD_MS);
    // The longer first wait is not counted: the first tick has 500 ms, e^0.5 ≈ 1.65, so 2 pins,
    // then 3, 4 and 7.
    elapsed_ms_ += PERIOD_MS;
    move_(direction_ * step_after(elapsed_ms_));
}

void Scroller::stop() {
    // Makes the next hold start again with small steps.
    elapsed_ms_ = 0;
    timer_.stop();
    stopped_ = true;
}

}  // namespace tarvel::app
