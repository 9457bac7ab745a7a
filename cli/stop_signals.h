#pragma once

// SIGINT and SIGTERM while a long command runs: the first one only asks the command to stop at
// its next safe point, so that the work done so far can be written instead of lost; a second
// one ends the program as usual.

namespace tarvel::cli {

// One at a time: the handlers are process-wide.
class StopSignals {
  public:
    // Installs the handlers; the destructor puts the previous ones back.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal received since construction (SIGINT or SIGTERM), or 0.
    int received() const;
};

// "SIGINT", "SIGTERM".
const char* signal_name(int signal);

}  // namespace tarvel::cli
