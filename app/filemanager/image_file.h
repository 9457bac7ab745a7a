#pragma once

// Screenshots are written all or nothing: into a temporary file beside the target, renamed
// into place only once complete, so that a full, read-only or pulled drive leaves no cut-off
// PNG behind. Where the file goes is the file manager's business, not this one's.

#include <QImage>
#include <QString>

namespace tarvel::app {

// Writes the image to `path`, as PNG unless the name's extension says another format.
// Raises OSError with the system's reason; the target is then as it was.
void save_image_atomically(const QImage& image, const QString& path);

}  // namespace tarvel::app
