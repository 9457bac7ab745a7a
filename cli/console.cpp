#include "cli/console.h"

#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/errors.h"

namespace tarvel::cli {
namespace {

// False when the stream refused the text (a full device, a closed pipe); errno says why.
bool write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const auto size = static_cast<size_t>(bytes.size());
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    return std::fflush(stream) == 0 && written;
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
    write(stderr, QStringLiteral("tarvel-cli: ") + message + QLatin1Char('\n'));
}

void print_failure(const QString& message) {
    QStringList parts;
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            parts << line.trimmed();
        }
    }
    write(stderr,
          QStringLiteral("tarvel-cli: error: ") + parts.join(QLatin1Char(' ')) + QLatin1Char('\n'));
}

QString channel_failure(const QString& channel, const QString& failure) {
    return failure.contains(channel) ? failure : channel + QStringLiteral(": ") + failure;
}

}  // namespace tarvel::cli
