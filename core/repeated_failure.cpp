/*
 * Counts a run of failures; begin_attempt() must precede each failed(), which reads the heard flag
 * it sets.
 */
#include "core/repeated_failure.h"

namespace tarvel::core {

RepeatedFailure::RepeatedFailure(Clock clock) : clock_(std::move(clock)) {}

bool RepeatedFailure::begin_attempt() {
    const auto now = clock_();
    attempt_heard_ = !failing_ || now - last_heard_ >= PERIOD;
    if (attempt_heard_) {
        // Quiet attempts leave this time alone, otherwise retries closer than PERIOD would never
        // be heard again.
        last_heard_ = now;
    }
    return attempt_heard_;
}

std::optional<int> RepeatedFailure::failed() {
    const bool first = !failing_;
    failing_ = true;
    ++run_;
    if (!attempt_heard_) {
        ++since_heard_;
        return std::nullopt;
    }
    // Adds this attempt itself: after three quiet failures it returns 4.
    const int since = first ? 0 : since_heard_ + 1;
    since_heard_ = 0;
    return since;
}

std::optional<int> RepeatedFailure::succeeded() {
    if (!failing_) {
        return std::nullopt;
    }
    const int run = run_;
    // Makes the next attempt heard whatever the time.
    failing_ = false;
    run_ = 0;
    since_heard_ = 0;
    return run;
}

}  // namespace tarvel::core
