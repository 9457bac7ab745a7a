#include "core/elements/board_image.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include "core/errors.h"

namespace tarvel::core {

QImage read_upright_image(const std::string& path) {
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        throw FileNotFoundError("No such file: '" + path + "'");
    }
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        throw ValueError("Cannot read image file '" + path +
                         "': " + reader.errorString().toStdString());
    }
    return image;
}

void write_image(const QImage& image, const std::string& path) {
    const QString file = QString::fromStdString(path);
    const QString dir = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(dir)) {
        throw OSError("Cannot create directory '" + dir.toStdString() + "'");
    }
    QImageWriter writer(file);
    if (!writer.write(image)) {
        throw OSError("Cannot write image file '" + path +
                      "': " + writer.errorString().toStdString());
    }
}

}  // namespace tarvel::core
