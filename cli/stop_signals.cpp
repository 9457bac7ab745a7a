/*
 * Turns SIGINT and SIGTERM into a number that a running command can poll. The constructor clears
 * the number and swaps in a handler that does nothing but store the signal; the destructor puts
 * back the actions saved at that moment.
 */
#include "cli/stop_signals.h"

#include <atomic>
#include <csignal>
#include <iterator>

namespace tarvel::cli {
namespace {

constexpr int SIGNALS[] = {SIGINT, SIGTERM};

std::atomic<int> received_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

struct sigaction previous_actions[std::size(SIGNALS)];

void on_signal(int signal) {
    received_signal.store(signal);
}

}  // namespace

StopSignals::StopSignals() {
    // Cleared before the handlers go in, so a signal that arrives right after installation is not
    // wiped out.
    received_signal.store(0);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted device waits go on; the handler is reset, so a second signal ends the program.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i) {
        sigaction(SIGNALS[i], &action, &previous_actions[i]);
    }
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i) {
        sigaction(SIGNALS[i], &previous_actions[i], nullptr);
    }
}

int StopSignals::received() const {
    return received_signal.load();
}

const char* signal_name(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

}  // namespace tarvel::cli
