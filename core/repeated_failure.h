#pragma once

// A failure that comes back at every retry (a device that cannot be opened, a step that keeps
// failing) is told once, then at most once a period with the number of attempts since, and
// once more when it ends, so that an instrument left on for a weekend does not fill its
// storage with the same lines. The caller asks before each attempt whether it is heard and
// keeps the attempt quiet otherwise (QuietLog).

#include <chrono>
#include <functional>
#include <optional>

namespace tarvel::core {

class RepeatedFailure {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds PERIOD{60};

    explicit RepeatedFailure(Clock clock = std::chrono::steady_clock::now);

    // Called before each attempt: whether what it logs is to be written. Always outside a run
    // of failures; within one, once a period.
    bool begin_attempt();
    // The attempt failed. For a heard attempt, the number of failed attempts since the last
    // heard one (0 for the first of a run); nothing for a quiet one.
    std::optional<int> failed();
    // The attempt succeeded: the number of failed attempts of the run it ends, or nothing
    // when there was none.
    std::optional<int> succeeded();
    bool failing() const { return failing_; }

  private:
    Clock clock_;
    bool failing_ = false;
    bool attempt_heard_ = true;
    int run_ = 0;
    int since_heard_ = 0;
    std::chrono::steady_clock::time_point last_heard_;
};

}  // namespace tarvel::core
