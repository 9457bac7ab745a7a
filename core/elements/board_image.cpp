#include "core/elements/board_image.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <mutex>

#include "core/elements/png_orientation.h"
#include "core/errors.h"

namespace tarvel::core {

QImage read_upright_image(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!QFileInfo(file).isFile()) {
        throw FileNotFoundError("No such file: '" + path + "'");
    }
    if (file.size() > MAX_BOARD_IMAGE_FILE_SIZE) {
        throw ValueError("Image file '" + path + "' is too large to be a board photograph");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw OSError("Cannot read image file '" + path + "': " + file.errorString().toStdString());
    }
    return decode_upright_image(file, "'" + path + "'");
}

QImage decode_upright_image(QIODevice& device, const std::string& shown_as) {
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    // The decoder is chosen by content, and Qt has more than the photograph formats: an SVG
    // "photograph" would draw any image file of the computer into the board (and the next
    // save would pack it into the plan).
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "bmp") {
        throw ValueError("Cannot read image file " + shown_as +
                         ": it is not a PNG, JPEG or BMP image");
    }
    // Refused before decoding, so that a small file cannot demand gigabytes.
    const QSize size = reader.size();
    if (!size.isValid()) {
        throw ValueError("Cannot read image file " + shown_as + ": its header is broken");
    }
    if (qint64{size.width()} * size.height() > MAX_BOARD_IMAGE_PIXELS) {
        throw ValueError("Image file " + shown_as +
                         " is too large to be a board photograph: " + std::to_string(size.width()) +
                         " x " + std::to_string(size.height()) + " pixels, more than " +
                         std::to_string(MAX_BOARD_IMAGE_PIXELS / 1000000) + " megapixels");
    }
    const bool is_png = format == "png";
    QImage image = reader.read();
    if (image.isNull()) {
        throw ValueError("Cannot read image file " + shown_as + ": " +
                         reader.errorString().toStdString());
    }
    if (is_png && device.seek(0)) {
        image = transformed_image(image, png_exif_transformation(device));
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

QByteArray png_bytes(const QImage& image) {
    // A plan is saved again after every measured pin with the same photograph, whose
    // encoding would be most of the time of each save: the last one is kept. An image
    // changed in place gets a new cache key.
    static std::mutex mutex;
    static qint64 last_key = 0;
    static QByteArray last_bytes;
    const std::lock_guard<std::mutex> lock(mutex);
    if (image.cacheKey() == last_key && !last_bytes.isEmpty()) {
        return last_bytes;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        throw ValueError("Cannot encode the board image: " + writer.errorString().toStdString());
    }
    last_key = image.cacheKey();
    last_bytes = bytes;
    return bytes;
}

}  // namespace tarvel::core
