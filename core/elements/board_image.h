#pragma once

// Board photographs on disk: read upright by their EXIF orientation, written in the format
// their file extension names.

#include <QImage>
#include <string>

namespace tarvel::core {

// A FileNotFoundError for a missing file, a ValueError when it cannot be read as an image.
QImage read_upright_image(const std::string& path);
// Creates the missing parent directories; an OSError when the image cannot be written.
void write_image(const QImage& image, const std::string& path);

}  // namespace tarvel::core
