#include "cli/console.h"

#include <unistd.h>

#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/errors.h"

namespace tarvel::cli {
namespace {

const QString PREFIX = QStringLiteral("tarvel-cli: ");
// Erases from the cursor to the end of the line.
const QString ERASE_LINE = QStringLiteral("\033[K");

// A step shown on the terminal, with the cursor at the start of its line.
bool step_shown = false;

bool standard_error_is_terminal() {
    static const bool terminal = isatty(fileno(stderr)) != 0;
    return terminal;
}

// False when the stream refused the text (a full device, a closed pipe); errno says why.
bool write_bytes(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const auto size = static_cast<size_t>(bytes.size());
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    return std::fflush(stream) == 0 && written;
}

// Writes over the step shown, if any; both streams may be the same terminal.
bool write(std::FILE* stream, const QString& text) {
    if (step_shown) {
        step_shown = false;
        write_bytes(stderr, ERASE_LINE);
    }
    return write_bytes(stream, text);
}

}  // namespace

void print_result(const QString& text) {
    if (!write(stdout, text)) {
        const int error = errno;
        std::clearerr(stdout);
        throw OSError(std::string("Cannot write the results to standard output: ") +
                      (error != 0 ? std::strerror(error) : "the stream refused them"));
    }
}

void print_progress(const QString& message) {
    write(stderr, PREFIX + message + QLatin1Char('\n'));
}

QString step_text(const QString& message, bool terminal) {
    return terminal ? ERASE_LINE + PREFIX + message + QLatin1Char('\r')
                    : PREFIX + message + QLatin1Char('\n');
}

void print_step(const QString& message) {
    const bool terminal = standard_error_is_terminal();
    // The step's own text erases the one before it.
    step_shown = false;
    write(stderr, step_text(message, terminal));
    step_shown = terminal;
}

void print_failure(const QString& message) {
    QStringList parts;
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            parts << line.trimmed();
        }
    }
    write(stderr,
          PREFIX + QStringLiteral("error: ") + parts.join(QLatin1Char(' ')) + QLatin1Char('\n'));
}

QString channel_failure(const QString& channel, const QString& failure) {
    // The test is a plain, case-sensitive substring search.
    return failure.contains(channel) ? failure : channel + QStringLiteral(": ") + failure;
}

}  // namespace tarvel::cli
