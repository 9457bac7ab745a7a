#include "viewer/centre_text_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace tarvel::viewer {

void CentreTextLabel::draw(QPainter* painter, const QwtScaleMap& /*x_map*/,
                           const QwtScaleMap& /*y_map*/, const QRectF& canvas_rect) const {
    const QRectF area = canvas_rect.adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN);
    QwtText label = text();
    label.setRenderFlags(Qt::AlignCenter | Qt::TextWordWrap);
    QFont font = label.font();
    const QFontMetricsF metrics(font, painter->device());
    double widest = 0.0;
    for (const QString& word : label.text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    if (widest > area.width() && area.width() > 0.0) {
        font.setPointSizeF(
            std::max(SMALLEST_POINT_SIZE, font.pointSizeF() * area.width() / widest));
        label.setFont(font);
    }
    label.draw(painter, area);
}

}  // namespace tarvel::viewer
