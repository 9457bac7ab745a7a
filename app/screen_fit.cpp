#include "app/gui/boarddialog/screen_fit.h"

#include <algorithm>

namespace tarvel::app {

namespace {

// The start of a span of `length` in [low, low + room), as close to `wanted` as it fits.
int kept_inside(int wanted, int length, int low, int room) {
    return std::max(low, std::min(wanted, low + room - length));
}

}  // namespace

QRect fit_on_screen(QSize wanted, QSize minimum, const QRect& over, const QRect& available) {
    const QSize size = wanted.boundedTo(available.size()).expandedTo(minimum);
    const int x = over.x() + (over.width() - size.width()) / 2;
    const int y = over.y() + (over.height() - size.height()) / 2;
    return {QPoint(kept_inside(x, size.width(), available.x(), available.width()),
                   kept_inside(y, size.height(), available.y(), available.height())),
            size};
}

}  // namespace tarvel::app
