#include "app/filemanager/image_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>

#include "core/errors.h"

namespace tarvel::app {

void save_image_atomically(const QImage& image, const QString& path) {
    const auto fail = [&path](const QString& reason) {
        throw OSError(QStringLiteral("Cannot write %1: %2").arg(path, reason).toStdString());
    };
    const QString suffix = QFileInfo(path).suffix();
    const QByteArray format = suffix.isEmpty() ? QByteArray("PNG") : suffix.toLatin1();
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format.constData())) {
        fail(QStringLiteral("the image cannot be written as %1").arg(QString::fromLatin1(format)));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(file.errorString());
    }
    // A full drive first takes part of a write without a reason; the write after it fails
    // with one (no space, file too large).
    for (qint64 done = 0; done < encoded.size();) {
        const qint64 written = file.write(encoded.constData() + done, encoded.size() - done);
        if (written <= 0) {
            fail(file.errorString());
        }
        done += written;
    }
    if (!file.commit()) {
        fail(file.errorString());
    }
}

}  // namespace tarvel::app
