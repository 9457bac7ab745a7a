#pragma once

// Where a dialog goes on a small touch screen: centred over the main window, but never larger
// than the screen's free area nor partly off it.

#include <QRect>
#include <QSize>

namespace tarvel::app {

// A window of size `wanted` (shrunk to `available`, but not below `minimum`), centred over
// `over` with the offsets truncated toward zero, then moved into `available` as far as it fits
// (its top left corner stays on screen when it is larger).
QRect fit_on_screen(QSize wanted, QSize minimum, const QRect& over, const QRect& available);

}  // namespace tarvel::app
