/*
 * A plot marker that draws lines through its point, a small cross on it and a label with its
 * coordinates. The label is a stored text, so the methods that change position, colour or axis
 * names finish in update_text to rebuild it. Drawing then only places that text, turning it
 * inwards near the canvas edges.
 */
#include "viewer/ivc_cursor.h"

#include <qwt_plot.h>
#include <qwt_scale_map.h>
#include <qwt_text.h>

#include <QApplication>
#include <QPainter>
#include <algorithm>

#include "core/number_format.h"
#include "viewer/pen_param.h"

namespace tarvel::viewer {

namespace {

constexpr int TEXT_SPACING = 5;

QFont default_font(int point_size) {
    QFont font = QApplication::font();
    font.setPointSize(point_size);
    return font;
}

}  // namespace

// Keeps the plot pointer but does not attach the marker; that takes a separate call to attach.
IvcCursor::IvcCursor(const Point& pos, QwtPlot* plot, const std::optional<QFont>& font,
                     const QString& x_label, const QString& y_label, std::optional<int> accuracy)
    : plot_(plot),
      font_(font.value_or(default_font(DEFAULT_FONT_SIZE))),
      x_label_(x_label.isEmpty() ? QString::fromLatin1(DEFAULT_X_LABEL) : x_label),
      y_label_(y_label.isEmpty() ? QString::fromLatin1(DEFAULT_Y_LABEL) : y_label),
      accuracy_(accuracy),
      // Black reads on any light canvas; white did not.
      cross_pen_(QColor(0, 0, 0), DEFAULT_PEN_WIDTH, Qt::SolidLine),
      text_color_(Qt::black) {
    setLineStyle(QwtPlotMarker::Cross);
    setLabelAlignment(Qt::AlignTop | Qt::AlignRight);
    setSpacing(TEXT_SPACING);
    // Comes last because it builds the label from the font, names, accuracy and colour set above.
    move(pos);
}

QString IvcCursor::cursor_text() const {
    auto text = [this](double value) {
        return accuracy_ ? QString::number(value, 'f', *accuracy_)
                         : QString::fromStdString(core::format_shortest(value));
    };
    return x_label_ + " = " + text(xValue()) + ", " + y_label_ + " = " + text(yValue());
}

void IvcCursor::move(const Point& pos) {
    // The value must be set first, since the new text is read back from the marker.
    setValue(pos.x, pos.y);
    update_text();
}

// The first parameter styles both the lines and the text. An invalid second one leaves the cross
// pen as it was.
void IvcCursor::paint(const QVariant& param, const QVariant& param_for_cross) {
    const QColor color = color_from_param(param);
    const QPen line_pen = pen_from_param(param, DEFAULT_PEN_WIDTH, Qt::DotLine);
    if (param_for_cross.isValid()) {
        cross_pen_ = pen_from_param(param_for_cross, DEFAULT_PEN_WIDTH, Qt::DotLine);
    }
    text_color_ = color;
    setLinePen(line_pen);
    update_text();
}

void IvcCursor::set_axis_labels(const QString& x_label, const QString& y_label) {
    if (!x_label.isEmpty()) {
        x_label_ = x_label;
    }
    if (!y_label.isEmpty()) {
        y_label_ = y_label;
    }
    update_text();
}

void IvcCursor::attach(QwtPlot* plot) {
    // Kept in step with the marker's real plot, because the pixel conversion reads its scales and
    // canvas from here.
    plot_ = plot;
    QwtPlotMarker::attach(plot);
}

// Needs a non-null plot. The scale maps give positions inside the canvas, so the canvas offset is
// added to reach the plot widget's coordinates; fractions are cut off, 120.7 + 50 giving 170.
QPoint IvcCursor::get_cursor_coordinates_in_px() const {
    const double x = plot_->canvasMap(QwtPlot::xBottom).transform(xValue());
    const double y = plot_->canvasMap(QwtPlot::yLeft).transform(yValue());
    const QPoint offset = plot_->canvas()->pos();
    return {static_cast<int>(x + offset.x()), static_cast<int>(y + offset.y())};
}

void IvcCursor::draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                     const QRectF& canvas_rect) const {
    const QPointF pos(x_map.transform(xValue()), y_map.transform(yValue()));
    drawLines(painter, canvas_rect, pos);

    // The cross marks the exact point, so it stays sharp.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(cross_pen_);
    // CROSS_SIZE is the length of one arm, so the cross spans twice that.
    painter->drawLine(QPointF(pos.x() - CROSS_SIZE, pos.y()),
                      QPointF(pos.x() + CROSS_SIZE, pos.y()));
    painter->drawLine(QPointF(pos.x(), pos.y() - CROSS_SIZE),
                      QPointF(pos.x(), pos.y() + CROSS_SIZE));
    // Puts back the pen and antialiasing before the label is drawn, so the cross settings do not
    // affect its text.
    painter->restore();

    label().draw(painter, label_rect(pos, canvas_rect));
}

// Prefers the upper right of the point and flips each direction on its own. With a 400 x 300
// canvas at the origin, spacing 5 and a 100 x 15 text, the point (395, 3) gives x = 290 instead of
// 400 and y = 8 instead of -17.
QRectF IvcCursor::label_rect(const QPointF& pos, const QRectF& canvas_rect) const {
    const QSizeF size = label().textSize(font_);
    double x = pos.x() + spacing();
    if (x + size.width() > canvas_rect.right()) {
        x = pos.x() - spacing() - size.width();
    }
    double y = pos.y() - spacing() - size.height();
    if (y < canvas_rect.top()) {
        y = pos.y() + spacing();
    }
    // A canvas narrower than the text keeps at least its start in view.
    x = std::max(canvas_rect.left(), std::min(x, canvas_rect.right() - size.width()));
    // The top limit is applied last, so it wins when the text is taller than the canvas.
    y = std::max(canvas_rect.top(), std::min(y, canvas_rect.bottom() - size.height()));
    return {QPointF(x, y), size};
}

void IvcCursor::update_text() {
    QwtText text(cursor_text());
    // The same font that label_rect measures with, so the computed box fits the drawn text.
    text.setFont(font_);
    text.setColor(text_color_);
    text.setRenderFlags(Qt::AlignLeft | Qt::AlignVCenter);
    setLabel(text);
}

}  // namespace tarvel::viewer
