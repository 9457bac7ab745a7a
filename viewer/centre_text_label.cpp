/*
 * Draws a centred message into the canvas less a margin. The constructor fixes wrapping and margin
 * once; the font size is worked out anew on each draw, so it follows the canvas size.
 */
#include "viewer/centre_text_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace tarvel::viewer {

CentreTextLabel::CentreTextLabel(QwtText text) {
    text.setRenderFlags(Qt::AlignCenter | Qt::TextWordWrap);
    setText(text);
    setMargin(MARGIN);
}

void CentreTextLabel::draw(QPainter* painter, const QwtScaleMap& /*x_map*/,
                           const QwtScaleMap& /*y_map*/, const QRectF& canvas_rect) const {
    const QRectF area = canvas_rect.adjusted(margin(), margin(), -margin(), -margin());
    const QFont font = text().font();
    // Measured for the device being painted, so the widths match what is drawn there.
    const QFontMetricsF metrics(font, painter->device());
    double widest = 0.0;
    for (const QString& word : text().text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    if (widest <= area.width() || area.width() <= 0.0) {
        text().draw(painter, area);
        return;
    }
    // A copy is shrunk because the stored text must keep its full size for later draws. A 300 wide
    // word in a 200 wide area takes a 12 point font to 8.
    QwtText smaller = text();
    QFont smaller_font = font;
    smaller_font.setPointSizeF(
        std::max(SMALLEST_POINT_SIZE, font.pointSizeF() * area.width() / widest));
    smaller.setFont(smaller_font);
    smaller.draw(painter, area);
}

}  // namespace tarvel::viewer
