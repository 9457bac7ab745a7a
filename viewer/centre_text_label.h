#pragma once

// The text shown over an empty canvas ("no measurement", a device status): drawn into the
// canvas' own rectangle, wrapped between words, its font made smaller only when one word
// alone is wider than the canvas, so that nothing of it is cut at the canvas' edges.

#include <qwt_plot_textlabel.h>

namespace tarvel::viewer {

class CentreTextLabel : public QwtPlotTextLabel {
  public:
    static constexpr int MARGIN = 6;
    static constexpr double SMALLEST_POINT_SIZE = 6.0;

    // The text is laid out centred and wrapped between words.
    explicit CentreTextLabel(QwtText text);

    void draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
              const QRectF& canvas_rect) const override;
};

}  // namespace tarvel::viewer
