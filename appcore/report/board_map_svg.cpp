/*
 * Draws a board picture as one self-contained SVG string and gives pins the names that tie their
 * markers to the rest of the page. board_map_svg embeds the image through data_uri, then appends a
 * linked circle per pin with finite coordinates. Link target and class come from row_anchor and
 * row_class, so a table row must use the same functions for links and styles to match. Nothing is
 * kept between calls.
 */
#include "appcore/report/board_map_svg.h"

#include <QBuffer>
#include <algorithm>
#include <cmath>

#include "appcore/report/html_text.h"
#include "core/elements/board_image.h"

namespace tarvel::appcore::report {
namespace {

// A photograph wider than this is sent smaller; markers keep the plan's coordinates.
constexpr int MAX_IMAGE_WIDTH = 1600;

QString data_uri(const QImage& image) {
    const QImage sent = image.width() > MAX_IMAGE_WIDTH
                            ? image.scaledToWidth(MAX_IMAGE_WIDTH, Qt::SmoothTransformation)
                            : image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, hence RGB32; if the encoder fails, the picture goes out as PNG.
    if (sent.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 85)) {
        return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
    }
    return QStringLiteral("data:image/png;base64,") +
           QString::fromLatin1(core::png_bytes(sent).toBase64());
}

}  // namespace

QString row_verdict(const PinReport& pin) {
    return passed_with_difference(pin) ? QStringLiteral("passed with a difference")
                                       : verdict_name(pin.verdict);
}

QString row_class(const PinReport& pin) {
    // Spaces become hyphens because a class attribute would read them as separating several
    // classes.
    return passed_with_difference(pin)
               ? QStringLiteral("passed-with-difference")
               : verdict_name(pin.verdict).replace(QLatin1Char(' '), QLatin1Char('-'));
}

QString row_anchor(const PinReport& pin) {
    // The pair must hold at least one place, since it is dereferenced unchecked. Indexes count
    // from 0: element 0, pin 2 gives "pin-1-3", or "test-pin-1-3" without a reference place.
    const std::optional<PinPlace>& place =
        pin.pair.reference_place ? pin.pair.reference_place : pin.pair.test_place;
    return QStringLiteral("%1pin-%2-%3")
        .arg(pin.pair.reference_place ? QString() : QStringLiteral("test-"))
        .arg(place->element + 1)
        .arg(place->pin + 1);
}

QString board_map_svg(const QImage& image, const std::vector<PinReport>& pins) {
    // The viewBox keeps the unscaled size, so pin coordinates still fit a shrunken picture.
    const int width = std::max(1, image.width());
    const int height = std::max(1, image.height());
    // A 2200-pixel side gives radius 20; below 330 the minimum of 3 holds.
    const double radius = std::max(3.0, std::max(width, height) / 110.0);
    QString svg = QStringLiteral(
                      "<svg class=\"board\" viewBox=\"0 0 %1 %2\" role=\"img\">"
                      "<image href=\"%3\" width=\"%1\" height=\"%2\"/>")
                      .arg(width)
                      .arg(height)
                      .arg(data_uri(image));
    for (const PinReport& pin : pins) {
        if (!std::isfinite(pin.x) || !std::isfinite(pin.y)) {
            continue;
        }
        // One arg call fills all six places together, so a "%1" inside a title is not replaced.
        svg += QStringLiteral(
                   "<a href=\"#%1\"><circle class=\"%2\" cx=\"%3\" cy=\"%4\" "
                   "r=\"%5\"><title>%6</title></circle></a>")
                   .arg(row_anchor(pin), row_class(pin), QString::number(pin.x),
                        QString::number(pin.y), QString::number(radius, 'f', 1),
                        html_text(QStringLiteral("%1: %2").arg(pin_title(pin),
                                                               verdict_name(pin.verdict))));
    }
    return svg + QStringLiteral("</g></svg>");
}

}  // namespace tarvel::appcore::report
