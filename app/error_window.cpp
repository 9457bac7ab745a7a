/*
 * Turns a caught exception into text and reports it on standard error and, where possible, in a
 * modal window. exception_hook is the centre: it moves itself to the GUI thread if needed, has
 * describe_error build the trace, writes it, then opens the box with the text of
 * error_window_text. The language is a process-wide flag, so set_error_window_english affects only
 * windows opened after it.
 */
#include "app/error_window.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <boost/core/demangle.hpp>
#include <cstdio>
#include <typeinfo>

#include "app/message_box.h"
#include "core/errors.h"

namespace tarvel::app {

namespace {

std::atomic<bool> english_window{false};

const char* const AUTOCLOSE_VARIABLE = "TARVEL_ERROR_WINDOW_AUTOCLOSE_MS";

}  // namespace

// The pointer must hold an exception, as rethrowing a null one is undefined. It is rethrown so
// that the handlers, tried in order, can sort it by type; Error comes first because it brings its
// own type name and frames.
ErrorDescription describe_error(const std::exception_ptr& error) {
    ErrorDescription d;
    QString frames;
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        d.kind = QString::fromStdString(e.type_name());
        d.message = QString::fromStdString(e.message());
        frames = QString::fromStdString(e.stack_trace());
    } catch (const std::exception& e) {
        // Through the reference, typeid gives the type actually thrown, so a std::out_of_range is
        // named as such and not as std::exception.
        d.kind = QString::fromStdString(boost::core::demangle(typeid(e).name()));
        d.message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        // A thrown value of any other type has no text to read, so the message stays empty.
        d.kind = QStringLiteral("unknown error");
    }
    d.trace = d.kind + QStringLiteral(": ") + d.message + QLatin1Char('\n');
    // Only an Error can supply frames; for other exceptions the trace is the single line "kind:
    // message".
    if (!frames.isEmpty()) {
        d.trace += QStringLiteral("Raised at (most recent call first):\n") + frames;
    }
    return d;
}

void set_error_window_english(bool english) {
    english_window = english;
}

QString error_window_text(bool english) {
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

void exception_hook(const std::exception_ptr& error) {
    // Widgets live in the GUI thread only; errors of worker threads are shown from there.
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && QThread::currentThread() != application->thread()) {
        // The lambda copies the exception_ptr, which keeps the exception alive until the GUI event
        // loop runs the call. There the thread test fails and the hook carries on below.
        QMetaObject::invokeMethod(
            application, [error] { exception_hook(error); }, Qt::QueuedConnection);
        return;
    }
    const ErrorDescription d = describe_error(error);
    const QByteArray trace = d.trace.toLocal8Bit();
    // Written by length and not as a format string, so a percent sign in a message is harmless.
    // The flush gets the trace out before the window blocks.
    std::fwrite(trace.constData(), 1, static_cast<size_t>(trace.size()), stderr);
    std::fflush(stderr);
    // The cast gives null both for no application and for one without widgets; a message box can
    // be made in neither case.
    if (qobject_cast<QApplication*>(application) == nullptr) {
        return;
    }
    const std::unique_ptr<QMessageBox> box =
        create_message_box(QStringLiteral("Tarvel K2"), error_window_text(english_window),
                           d.message, d.trace, QMessageBox::Critical);
    bool autoclose = false;
    const int delay_ms = qEnvironmentVariableIntValue(AUTOCLOSE_VARIABLE, &autoclose);
    // The flag becomes true only if the variable holds an integer; unset or malformed, the window
    // waits for the operator. The box is the timer's context object, so closing it earlier cancels
    // the call.
    if (autoclose) {
        QTimer::singleShot(delay_ms, box.get(), &QMessageBox::accept);
    }
    box->exec();
}

void show_error_window(const std::exception_ptr& error) {
    exception_hook(error);
}

}  // namespace tarvel::app
