#pragma once

// Where a window goes on a small touch screen: never larger than the screen's free area nor
// partly off it.

#include <QRect>
#include <QSize>

namespace tarvel::app {

// The start of a span of `length` in [low, low + room), as close to `wanted` as it fits; `low`
// when the span is longer than the room.
int kept_inside(int wanted, int length, int low, int room);

// A window of size `wanted` (shrunk to `available`, but not below `minimum`), centred over
// `over` with the offsets truncated toward zero, then moved into `available` as far as it fits
// (its top left corner stays on screen when it is larger).
QRect fit_on_screen(QSize wanted, QSize minimum, const QRect& over, const QRect& available);

}  // namespace tarvel::app
