/*
 * Clamps positions and sizes to an area; the near edge and the minimum size win when not
 * everything fits.
 */
#include "app/screen_fit.h"

#include <algorithm>

namespace tarvel::app {

int kept_inside(int wanted, int length, int low, int room) {
    // With low 0 and room 800, wanted 700 and length 300 give 500; length 900 gives -100, raised
    // to 0.
    return std::max(low, std::min(wanted, low + room - length));
}

QRect fit_on_screen(QSize wanted, QSize minimum, const QRect& over, const QRect& available) {
    const QSize size = wanted.boundedTo(available.size()).expandedTo(minimum);
    const int x = over.x() + (over.width() - size.width()) / 2;
    const int y = over.y() + (over.height() - size.height()) / 2;
    return {QPoint(kept_inside(x, size.width(), available.x(), available.width()),
                   kept_inside(y, size.height(), available.y(), available.height())),
            size};
}

}  // namespace tarvel::app
