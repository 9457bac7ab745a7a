/*
 * Finds the EXIF orientation of a PNG and turns images by it. png_exif_transformation walks the
 * chunks to eXIf, exif_orientation looks up the tag in that chunk through TiffReader, and
 * transformation_of maps it to a Qt transformation for transformed_image to apply. A missing
 * signature, chunk or tag gives no transformation rather than an error.
 */
#include "core/elements/png_orientation.h"

#include <QTransform>
#include <QtEndian>
#include <cstdint>
#include <iterator>

namespace tarvel::core {
namespace {

// The largest eXIf chunk read: the orientation sits in its first entries.
constexpr std::uint32_t MAX_EXIF_SIZE = 1 << 16;

class TiffReader {
  public:
    // The length is passed because the literal holds a zero byte, at which a plain C string would
    // end.
    explicit TiffReader(const QByteArray& data)
        : data_(data), little_(data.startsWith(QByteArray("II*\0", 4))) {}

    // Must be asked before reading numbers: data with neither mark would be read as big endian.
    bool valid() const { return little_ || data_.startsWith(QByteArray("MM\0*", 4)); }

    // Zero for a value outside the data.
    std::uint32_t u16(std::uint32_t at) const {
        // Subtracting after the first test avoids the wrap that at + 2 could suffer. In 10 bytes,
        // at 8 is readable and at 9 gives 0.
        if (at > static_cast<std::uint32_t>(data_.size()) || data_.size() - at < 2) {
            return 0;
        }
        const auto* p = reinterpret_cast<const uchar*>(data_.constData()) + at;
        return little_ ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    std::uint32_t u32(std::uint32_t at) const {
        if (at > static_cast<std::uint32_t>(data_.size()) || data_.size() - at < 4) {
            return 0;
        }
        const auto* p = reinterpret_cast<const uchar*>(data_.constData()) + at;
        return little_ ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }

  private:
    // Only a reference, so the byte array must outlive the reader.
    const QByteArray& data_;
    bool little_;
};

// The orientation tag (1 to 8) of the first image directory, 0 when there is none.
std::uint32_t exif_orientation(const QByteArray& exif) {
    const TiffReader tiff(exif);
    if (!tiff.valid()) {
        return 0;
    }
    const std::uint32_t directory = tiff.u32(4);
    // A directory outside the data reads as 0 entries, so the loop does not run.
    const std::uint32_t entries = tiff.u16(directory);
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with the directory at 8 they start at 10,
        // 22 and so on.
        const std::uint32_t entry = directory + 2 + 12 * i;
        // Type 3 is a 16-bit number, stored in the entry itself behind the tag, type and 4-byte
        // count.
        if (tiff.u16(entry) == 0x0112 && tiff.u16(entry + 2) == 3) {
            return tiff.u16(entry + 8);
        }
    }
    return 0;
}

// EXIF orientations 1 to 8 as the reader's transformations (0: no tag).
QImageIOHandler::Transformations transformation_of(std::uint32_t orientation) {
    using T = QImageIOHandler;
    // Indexed by the tag value, so 6 gives TransformationRotate90; 9 and above fall outside and
    // give none.
    static const QImageIOHandler::Transformation table[] = {
        T::TransformationNone,      T::TransformationNone,
        T::TransformationMirror,    T::TransformationRotate180,
        T::TransformationFlip,      T::TransformationFlipAndRotate90,
        T::TransformationRotate90,  T::TransformationMirrorAndRotate90,
        T::TransformationRotate270,
    };
    return orientation < std::size(table) ? table[orientation] : T::TransformationNone;
}

}  // namespace

QImageIOHandler::Transformations png_exif_transformation(QIODevice& device) {
    if (device.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8)) {
        return QImageIOHandler::TransformationNone;
    }
    for (;;) {
        const QByteArray header = device.read(8);
        if (header.size() != 8) {
            return QImageIOHandler::TransformationNone;
        }
        const auto length = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4);
        if (type == "eXIf") {
            return length <= MAX_EXIF_SIZE
                       ? transformation_of(exif_orientation(device.read(length)))
                       : QImageIOHandler::TransformationNone;
        }
        // Skips the data and the 4-byte checksum: from position 16, a 13-byte chunk leads to 33.
        // The sum is 64-bit, so a large length cannot wrap it.
        if (type == "IEND" || !device.seek(device.pos() + qint64{length} + 4)) {
            return QImageIOHandler::TransformationNone;
        }
    }
}

QImage transformed_image(const QImage& image, QImageIOHandler::Transformations transformation) {
    // Rotate270 has the mirror, flip and rotate bits all set; one turn replaces the three steps
    // below.
    if (transformation == QImageIOHandler::TransformationRotate270) {
        return image.transformed(QTransform().rotate(270));
    }
    // Mirroring must precede the quarter turn, which swaps the axes. Rotate180 is both bits
    // together and is finished here.
    QImage result = image.mirrored(transformation & QImageIOHandler::TransformationMirror,
                                   transformation & QImageIOHandler::TransformationFlip);
    if (transformation & QImageIOHandler::TransformationRotate90) {
        result = result.transformed(QTransform().rotate(90));
    }
    return result;
}

}  // namespace tarvel::core
