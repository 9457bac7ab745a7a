/*
 * Encodes messages as UTF-8 and writes them to the two standard streams, flushing after each one
 * so that piped text appears at once and in step with the other stream.
 */
#include "cli/console.h"

#include <QStringList>
#include <cstdio>

namespace tarvel::cli {
namespace {

void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

}  // namespace

void print_result(const QString& text) {
    write(stdout, text);
}

void print_progress(const QString& message) {
    write(stderr, QStringLiteral("tarvel-cli: ") + message + QLatin1Char('\n'));
}

void print_failure(const QString& message) {
    // Blank lines are dropped and the others trimmed, so the lines "a", "" and "  b" become "a b".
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
    // The test is a plain, case-sensitive substring search.
    return failure.contains(channel) ? failure : channel + QStringLiteral(": ") + failure;
}

}  // namespace tarvel::cli
