#include "app/gui/embedded/screen_notice.h"

#include <algorithm>

namespace tarvel::app {

namespace {

constexpr int MARGIN = 12;

}  // namespace

// A window of its own, so that the next screenshot of the window does not show it; taps go
// through it to the controls below.
ScreenNotice::ScreenNotice(QWidget* window)
    : QLabel(window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                         Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("screen_notice"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(
        QStringLiteral("background-color: rgba(30, 30, 30, 220); color: white;"
                       " font-size: 18px; border-radius: 10px; padding: 10px;"));
    hide();
    timer_.setSingleShot(true);
    timer_.setInterval(SHOWN_MS);
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
}

void ScreenNotice::show_text(const QString& text) {
    setText(text);
    const QWidget* window = parentWidget();
    const int width = std::min(window->width() - 2 * MARGIN, std::max(sizeHint().width(), 300));
    const int height = heightForWidth(width);
    const QPoint corner = window->mapToGlobal(
        QPoint((window->width() - width) / 2, window->height() - height - MARGIN));
    setGeometry(QRect(corner, QSize(width, height)));
    show();
    raise();
    timer_.start();
}

}  // namespace tarvel::app
