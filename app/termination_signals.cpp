#include "app/termination_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>

#include "core/log.h"

namespace tarvel::app {

namespace {

int signal_pipe[2] = {-1, -1};
QPointer<QWidget> window_to_close;
QPointer<QSocketNotifier> notifier;

// Only async-signal-safe work here: the event loop reads the byte and closes the window.
void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

}  // namespace

void close_on_termination_signals(QWidget* window) {
    window_to_close = window;
    if (signal_pipe[0] == -1) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0) {
            TARVEL_LOG_WARNING(QStringLiteral("Termination signals cannot be caught"));
            return;
        }
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }
    // The notifier belongs to the application object of this run.
    if (notifier) {
        return;
    }
    notifier =
        new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signal_pipe[0], &byte, 1);
        TARVEL_LOG_INFO(QStringLiteral("Termination signal received; closing the window"));
        if (window_to_close) {
            window_to_close->close();
        } else {
            QCoreApplication::quit();
        }
    });
}

}  // namespace tarvel::app
