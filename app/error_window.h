#pragma once

// The window of unexpected errors: every error that escapes an event handler, and every
// start-up failure, is written to standard error and shown to the operator with the support
// address; the program then goes on (or, at start-up, ends with status 1).

#include <QMessageBox>
#include <QString>
#include <exception>
#include <memory>

namespace tarvel::app {

// What the window and the log show of one error. Cheap to make: the frames stay addresses.
struct ErrorDescription {
    QString kind;     // the error's type name
    QString message;  // its own message text
    QString trace;    // kind, message and the frames where it was raised, as module offsets
};

ErrorDescription describe_error(const std::exception_ptr& error);

// The trace with function names, files and lines. Resolving keeps the program's symbol
// tables, about a hundred megabytes, for good, so it is done only when the operator opens
// the details of an error window.
QString resolved_trace(const std::exception_ptr& error);

// The window's text follows the command line: English when --en was given.
void set_error_window_english(bool english);
// The wrapped text of the window, with the build's support e-mail address.
QString error_window_text(bool english);

// An error window for `error`, not yet shown; its details are resolved when first opened.
std::unique_ptr<QMessageBox> create_error_box(const std::exception_ptr& error);

// Writes the trace to standard error and shows the error in the one error window of the run
// (running_error_window.h), which does not block; without a widget application only the
// trace is written. `source` names the device the error came from, when known. Called in
// another thread, it hands the error to the GUI thread and returns. An unattended run (the
// end-to-end tests) may set TARVEL_ERROR_WINDOW_AUTOCLOSE_MS so that the window closes
// itself after that many ms.
void exception_hook(const std::exception_ptr& error, const QString& source = QString());

// The error window of a start-up failure, shown until the operator closes it; the caller
// has made a widget application.
void show_error_window(const std::exception_ptr& error);

}  // namespace tarvel::app
