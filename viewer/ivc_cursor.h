#pragma once

// One measuring mark on the plot: dotted lines through its point across the canvas, a small
// solid cross at the point and a text with its coordinates above and to the right.

#include <qwt_plot_marker.h>

#include <QPen>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <memory>

#include "viewer/cursor_style.h"
#include "viewer/point.h"

class QwtPlot;

namespace tarvel::viewer {

class IvcCursor : public QwtPlotMarker {
  public:
    static constexpr int CROSS_SIZE = 10;
    static constexpr int DEFAULT_PEN_WIDTH = 2;

    // The text is written in `style`, which the cursor reads but does not own (null: a style
    // of its own with the defaults). The cursor is placed at `pos` at once but not attached.
    IvcCursor(const Point& pos, QwtPlot* plot, std::shared_ptr<const CursorStyle> style = nullptr);

    QString cursor_text() const;
    Point position() const { return {xValue(), yValue()}; }
    void move(const Point& pos);
    // The text takes the colour of `param` and the lines the pen made from it; the cross pen
    // (solid black at first) changes only when `param_for_cross` is given. Parameters:
    // QColor, QBrush or QPen.
    void paint(const QVariant& param, const QVariant& param_for_cross = {});
    // Writes the text again, after the style changed.
    void update_text();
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
    QwtPlot* plot_;
    std::shared_ptr<const CursorStyle> style_;
    QPen cross_pen_;
    QColor text_color_;
};

}  // namespace tarvel::viewer
