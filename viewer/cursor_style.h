#pragma once

// How cursor texts are written: font, axis labels and digits after the point. The cursor set
// of a plot owns one style and every cursor of the set reads it, so that a label changed on
// the plot is stored once and shows in every cursor.

#include <QFont>
#include <QString>
#include <optional>

namespace tarvel::viewer {

struct CursorStyle {
    static constexpr int DEFAULT_FONT_SIZE = 10;
    static constexpr const char* DEFAULT_X_LABEL = "U";
    static constexpr const char* DEFAULT_Y_LABEL = "I";

    // Empty labels take the defaults; an absent font is the application's default family at
    // DEFAULT_FONT_SIZE; an absent accuracy writes the shortest exact text.
    explicit CursorStyle(const std::optional<QFont>& font = std::nullopt,
                         const QString& x_label = {}, const QString& y_label = {},
                         std::optional<int> accuracy = std::nullopt);

    // An empty label keeps the current one.
    void set_axis_labels(const QString& x, const QString& y);
    // "U = 0.25, I = -1.5"
    QString text_of(double x, double y) const;

    QFont font;
    QString x_label;
    QString y_label;
    std::optional<int> accuracy;
};

}  // namespace tarvel::viewer
