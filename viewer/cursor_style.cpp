/*
 * Builds the style shared by cursor texts and writes a coordinate pair with it. Labels start at
 * their defaults and change only through set_axis_labels, whose rule for empty strings therefore
 * serves construction too.
 */
#include "viewer/cursor_style.h"

#include <QApplication>

#include "core/number_format.h"

namespace tarvel::viewer {

namespace {

QFont default_font() {
    QFont font = QApplication::font();
    font.setPointSize(CursorStyle::DEFAULT_FONT_SIZE);
    return font;
}

}  // namespace

CursorStyle::CursorStyle(const std::optional<QFont>& font_, const QString& x_label_,
                         const QString& y_label_, std::optional<int> accuracy_)
    : font(font_.value_or(default_font())),
      x_label(QString::fromLatin1(DEFAULT_X_LABEL)),
      y_label(QString::fromLatin1(DEFAULT_Y_LABEL)),
      accuracy(accuracy_) {
    set_axis_labels(x_label_, y_label_);
}

void CursorStyle::set_axis_labels(const QString& x, const QString& y) {
    if (!x.isEmpty()) {
        x_label = x;
    }
    if (!y.isEmpty()) {
        y_label = y;
    }
}

QString CursorStyle::text_of(double x, double y) const {
    // Tests whether an accuracy is present, not its value, so 0 still means fixed notation: 2.7
    // becomes "3". With accuracy 2, 0.256 becomes "0.26".
    auto text = [this](double value) {
        return accuracy ? QString::number(value, 'f', *accuracy)
                        : QString::fromStdString(core::format_shortest(value));
    };
    return x_label + " = " + text(x) + ", " + y_label + " = " + text(y);
}

}  // namespace tarvel::viewer
