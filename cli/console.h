#pragma once

// tarvel-cli's two streams: results alone on standard output, so that they can be piped, and
// one line per failure on standard error (logs share standard error).

#include <QString>

namespace tarvel::cli {

// An OSError when standard output refuses the text: a result not written is a failure.
void print_result(const QString& text);
// "tarvel-cli: <message>" on standard error: what a long command is doing.
void print_progress(const QString& message);
// The same for one step of a long walk (a pin of a scan): on a terminal the next step or
// message writes over it, so that a walk of a thousand steps keeps to one line; elsewhere
// each step has a line of its own.
void print_step(const QString& message);
// What print_step writes; `terminal` when standard error is one.
QString step_text(const QString& message, bool terminal);
// "tarvel-cli: error: <message>", line breaks of the message folded into one line.
void print_failure(const QString& message);

// A failure of the measurer on a channel, "CHANNEL: failure", unless the failure's text names
// the channel itself: some device errors do, others have a fixed text.
QString channel_failure(const QString& channel, const QString& failure);

}  // namespace tarvel::cli
