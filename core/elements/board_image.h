#pragma once

// Board photographs on disk: read upright by their EXIF orientation (JPEG and PNG), written
// in the format their file extension names.

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <string>

namespace tarvel::core {

// A board photograph needs no more: 40 megapixels take 160 MB decoded.
inline constexpr qint64 MAX_BOARD_IMAGE_PIXELS = 40'000'000;
// The largest image file read.
inline constexpr qint64 MAX_BOARD_IMAGE_FILE_SIZE = qint64{64} << 20;

// A FileNotFoundError for a missing file; a ValueError "Cannot read image file ..." when it is
// no PNG, JPEG or BMP image or is broken, and "... is too large ..." when it is larger than
// MAX_BOARD_IMAGE_FILE_SIZE or has more than MAX_BOARD_IMAGE_PIXELS pixels.
QImage read_upright_image(const std::string& path);
// The same for image content already open (an archive member, say); shown_as names it in
// messages, quoted where it needs quotes.
QImage decode_upright_image(QIODevice& device, const std::string& shown_as);
// Creates the missing parent directories; an OSError when the image cannot be written.
void write_image(const QImage& image, const std::string& path);
// The image as PNG file content (the last image's kept for the next call).
QByteArray png_bytes(const QImage& image);

}  // namespace tarvel::core
