/*
 * Turns a caught exception into text for standard error and a message box for the operator. Both
 * go through one description step, which can list the frames cheaply as addresses or at greater
 * cost with names. While the program runs, errors enter through exception_hook, which first moves
 * to the GUI thread and then uses the shared window; a start-up failure instead gets its own box,
 * which blocks. The language flag is shared state, read when a box is built, so it has to be set
 * before that.
 */
#include "app/error_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <boost/core/demangle.hpp>
#include <cstdio>
#include <typeinfo>

#include "app/message_box.h"
#include "app/running_error_window.h"
#include "core/errors.h"

namespace tarvel::app {

namespace {

// Atomic, so that setting the language in one thread while another builds a box is not a data
// race.
std::atomic<bool> english_window{false};

const char* const AUTOCLOSE_VARIABLE = "TARVEL_ERROR_WINDOW_AUTOCLOSE_MS";

// Kind, message and the frames, resolved or not.
ErrorDescription describe(const std::exception_ptr& error, bool resolve) {
    ErrorDescription d;
    QString frames;
    // Rethrowing gives access to the exception's type, so the pointer must not be null. Handlers
    // are tried in order: Error comes first because its handler is the one that collects frames.
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        d.kind = QString::fromStdString(e.type_name());
        d.message = QString::fromStdString(e.message());
        frames = QString::fromStdString(resolve ? e.stack_trace() : e.stack_addresses());
    } catch (const std::exception& e) {
        // typeid on a reference to a polymorphic object gives the type actually thrown, not
        // std::exception; demangling makes that name readable.
        d.kind = QString::fromStdString(boost::core::demangle(typeid(e).name()));
        d.message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        d.kind = QStringLiteral("unknown error");
    }
    // An error of kind "ValueError" with message "bad" gives "ValueError: bad" and a line break.
    // Without frames, as for exceptions of other libraries, the heading below is left out.
    d.trace = d.kind + QStringLiteral(": ") + d.message + QLatin1Char('\n');
    if (!frames.isEmpty()) {
        d.trace += QStringLiteral("Raised at (most recent call first):\n") + frames;
    }
    return d;
}

void write_to_stderr(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

ErrorDescription describe_error(const std::exception_ptr& error) {
    return describe(error, false);
}

QString resolved_trace(const std::exception_ptr& error) {
    return describe(error, true).trace;
}

void set_error_window_english(bool english) {
    english_window = english;
}

QString error_window_text(bool english) {
    // The address macro must expand to a string literal, since QStringLiteral accepts nothing
    // else.
    const QString email = QStringLiteral(TARVEL_SUPPORT_EMAIL);
    const QString text = english
                             ? QStringLiteral(
                                   "An error occurred while running the application. Take a photo "
                                   "of the error message\nand contact technical support (%1).")
                                   .arg(email)
                             : QStringLiteral(
                                   "При работе приложения произошла ошибка. Сфотографируйте "
                                   "сообщение с ошибкой\nи обратитесь в техподдержку (%1).")
                                   .arg(email);
    return QStringLiteral("<font color=\"#003399\" size=\"+1\">") + text +
           QStringLiteral("</font>");
}

std::unique_ptr<QMessageBox> create_error_box(const std::exception_ptr& error) {
    const ErrorDescription d = describe_error(error);
    std::unique_ptr<QMessageBox> box =
        create_message_box(QStringLiteral("Tarvel K2"), error_window_text(english_window),
                           d.message, d.trace, QMessageBox::Critical);
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) != QMessageBox::ActionRole) {
            continue;
        }
        // The details button: the frames get their names when the operator looks at them.
        QMessageBox* shown = box.get();
        // The closure holds its own copy of the exception pointer, which keeps the exception alive
        // until the box goes. The flag is set before resolving, so the first click does the costly
        // work and later clicks just fold or unfold the text. Naming the box as context ends the
        // connection with it.
        QObject::connect(button, &QAbstractButton::clicked, shown,
                         [shown, error, resolved = false]() mutable {
                             if (!resolved) {
                                 resolved = true;
                                 shown->setDetailedText(resolved_trace(error));
                             }
                         });
    }
    bool autoclose = false;
    // The variable counts only if it is set and holds an integer; otherwise autoclose is false and
    // the box waits for the operator. A value of 250 accepts the box 250 ms after its creation,
    // once an event loop runs.
    const int delay_ms = qEnvironmentVariableIntValue(AUTOCLOSE_VARIABLE, &autoclose);
    if (autoclose) {
        QTimer::singleShot(delay_ms, box.get(), &QMessageBox::accept);
    }
    return box;
}

void exception_hook(const std::exception_ptr& error, const QString& source) {
    // Widgets live in the GUI thread only; errors of worker threads are shown from there.
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && QThread::currentThread() != application->thread()) {
        // The queued call carries copies of both arguments, so the worker need not wait. When the
        // GUI thread's event loop runs it, the thread test above is false and the call goes on
        // below.
        QMetaObject::invokeMethod(
            application, [error, source] { exception_hook(error, source); }, Qt::QueuedConnection);
        return;
    }
    // The cast of a null pointer is null, so this covers both a missing application and one
    // without widgets.
    if (qobject_cast<QApplication*>(application) == nullptr) {
        write_to_stderr(describe_error(error).trace);
        return;
    }
    // A counted repeat was written when the window opened for it.
    RunningErrorWindow& window = running_error_window();
    if (!window.repeats(error, source)) {
        write_to_stderr(describe_error(error).trace);
    }
    window.show(error, source);
}

void show_error_window(const std::exception_ptr& error) {
    // Written before the box is built, so the trace is out even if building or showing the box
    // fails.
    write_to_stderr(describe_error(error).trace);
    create_error_box(error)->exec();
}

}  // namespace tarvel::app
