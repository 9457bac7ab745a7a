#pragma once

// Pens and colours from a drawing parameter that may be a QColor, a QBrush or a QPen, as the
// curves and cursors of the plot accept them.

#include <QColor>
#include <QPen>
#include <QVariant>

namespace tarvel::viewer {

// A colour or brush gives a pen of the given width and style; a pen is taken as it is.
// Anything else is a TypeError.
QPen pen_from_param(const QVariant& param, qreal width, Qt::PenStyle style);
// The colour itself, or the colour of the brush or pen. Anything else is a TypeError.
QColor color_from_param(const QVariant& param);

}  // namespace tarvel::viewer
