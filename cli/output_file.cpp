#include "cli/output_file.h"

#include <QSaveFile>

#include "core/errors.h"

namespace tarvel::cli {

void write_output_file(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        throw OSError(
            QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()).toStdString());
    }
}

}  // namespace tarvel::cli
