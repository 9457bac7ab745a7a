#pragma once

// One measuring mark on the plot: dotted lines through its point across the canvas, a small
// solid cross at the point and a text with its coordinates above and to the right.

#include <qwt_plot_marker.h>

#include <QFont>
#include <QPen>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <optional>

#include "viewer/point.h"

class QwtPlot;

namespace tarvel::viewer {

class IvcCursor : public QwtPlotMarker {
  public:
    static constexpr int CROSS_SIZE = 10;
    static constexpr int DEFAULT_FONT_SIZE = 10;
    static constexpr int DEFAULT_PEN_WIDTH = 2;
    static constexpr const char* DEFAULT_X_LABEL = "U";
    static constexpr const char* DEFAULT_Y_LABEL = "I";

    // Empty or absent labels take the defaults; an absent font is the application's default
    // family at DEFAULT_FONT_SIZE. The cursor is placed at `pos` at once but not attached.
    IvcCursor(const Point& pos, QwtPlot* plot, const std::optional<QFont>& font = std::nullopt,
              const QString& x_label = {}, const QString& y_label = {},
              std::optional<int> accuracy = std::nullopt);

    QString cursor_text() const;
    Point position() const { return {xValue(), yValue()}; }
    void move(const Point& pos);
    // The text takes the colour of `param` and the lines the pen made from it; the cross pen
    // (solid black at first) changes only when `param_for_cross` is given. Parameters:
    // QColor, QBrush or QPen.
    void paint(const QVariant& param, const QVariant& param_for_cross = {});
    void set_axis_labels(const QString& x_label, const QString& y_label);
    void attach(QwtPlot* plot);
    // The point in plot-widget pixels, truncated.
    QPoint get_cursor_coordinates_in_px() const;

    const QPen& cross_pen() const { return cross_pen_; }
    QColor text_color() const { return text_color_; }

    // Where the label goes for a cursor at `pos`: above and to the right of it, moved to the
    // other side where that would leave the canvas, and never outside it.
    QRectF label_rect(const QPointF& pos, const QRectF& canvas_rect) const;

    void draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
              const QRectF& canvas_rect) const override;

  private:
    void update_text();

    QwtPlot* plot_;
    QFont font_;
    QString x_label_;
    QString y_label_;
    std::optional<int> accuracy_;
    QPen cross_pen_;
    QColor text_color_;
};

}  // namespace tarvel::viewer
