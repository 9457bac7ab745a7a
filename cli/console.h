#pragma once

// tarvel-cli's two streams: results alone on standard output, so that they can be piped, and
// one line per failure on standard error (logs share standard error).

#include <QString>
#include <exception>
#include <string>

namespace tarvel::cli {

void print_result(const QString& text);
// "tarvel-cli: error: <message>", line breaks of the message folded into one line.
void print_failure(const QString& message);
// The text of an error; for an error without text of its own (the device libraries give only
// a result code) the name of its kind, such as "XcallDeviceUndefinedError".
std::string error_text(const std::exception& error);
// One line of progress or warning on standard error, as it stands.
void print_progress(const QString& line);

}  // namespace tarvel::cli
