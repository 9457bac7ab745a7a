#include "cli/console.h"

#include <QStringList>
#include <cstdio>

#include "core/errors.h"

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

std::string error_text(const std::exception& error) {
    const auto* own = dynamic_cast<const Error*>(&error);
    if (own == nullptr || !own->message().empty()) {
        return error.what();
    }
    const std::string type = own->type_name();
    const auto colon = type.rfind(':');
    return colon == std::string::npos ? type : type.substr(colon + 1);
}

void print_progress(const QString& line) {
    write(stderr, line + QLatin1Char('\n'));
}

}  // namespace tarvel::cli
