#pragma once

// The window of unexpected errors: every error that escapes an event handler, and every
// start-up failure, is written to standard error and shown to the operator with the support
// address; the program then goes on (or, at start-up, ends with status 1).

#include <QString>
#include <exception>

namespace tarvel::app {

// What the window and the log show of one error.
struct ErrorDescription {
    QString kind;     // the error's type name
    QString message;  // its own message text
    QString trace;    // kind, message and the frames where it was raised
};

ErrorDescription describe_error(const std::exception_ptr& error);

// The window's text follows the command line: English when --en was given.
void set_error_window_english(bool english);
// The wrapped text of the window, with the build's support e-mail address.
QString error_window_text(bool english);

// Writes the trace to standard error and shows the error window modally; without a widget
// application only the trace is written. Called in another thread, it hands the error to the
// GUI thread and returns. An unattended run (the end-to-end tests) may set
// TARVEL_ERROR_WINDOW_AUTOCLOSE_MS so that the window closes itself after that many ms.
void exception_hook(const std::exception_ptr& error);

// The error window of a start-up failure; the caller has made a widget application.
void show_error_window(const std::exception_ptr& error);

}  // namespace tarvel::app
