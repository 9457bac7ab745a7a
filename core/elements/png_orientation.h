#pragma once

// The EXIF orientation of PNG files (their eXIf chunk), which the image reader of the toolkit
// applies to JPEG files only.

#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>

namespace tarvel::core {

// The transformation that turns the PNG image of the device upright; none when the device
// holds no PNG data, no eXIf chunk or no valid orientation tag. Reads chunk headers only,
// from the device's current position at the signature.
QImageIOHandler::Transformations png_exif_transformation(QIODevice& device);

// The image turned by the transformation, as the reader turns JPEG images.
QImage transformed_image(const QImage& image, QImageIOHandler::Transformations transformation);

}  // namespace tarvel::core
