#include "app/termination_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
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

// Ends a dialog as if nobody had answered. A rejected message box would return 0, the index
// of its first button ("OK", "Да"), so a box returns -1, which every caller reads as no.
void end_unanswered(QDialog* dialog) {
    if (qobject_cast<QMessageBox*>(dialog) != nullptr) {
        dialog->done(-1);
    } else {
        dialog->reject();
    }
}

// Once the program is to end, a dialog that code unwinding from a nested loop opens is ended
// too. Queued: a dialog ended inside its show event would leave exec() waiting forever.
class DialogsEndedOnShow : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) {
            return false;
        }
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog != nullptr && dialog->isWindow()) {
            QTimer::singleShot(0, dialog, [dialog] { end_unanswered(dialog); });
        }
        return false;
    }
};

QPointer<DialogsEndedOnShow> dialogs_ended_on_show;

// The nested event loops of modal dialogs and message boxes would keep the program running
// after its window has closed.
void end_all_dialogs() {
    if (!dialogs_ended_on_show) {
        dialogs_ended_on_show = new DialogsEndedOnShow;
        dialogs_ended_on_show->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(dialogs_ended_on_show);
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible()) {
            end_unanswered(dialog);
        }
    }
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
        end_all_dialogs();
        if (window_to_close) {
            window_to_close->close();
        } else {
            QCoreApplication::quit();
        }
    });
}

}  // namespace tarvel::app
