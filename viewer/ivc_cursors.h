#pragma once

// The cursor set of one plot: the cursors in order of adding and the current (selected) one,
// drawn in its own colour. Pixel positions (QPoint) are plot-widget coordinates; Point
// positions are axis values.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "viewer/ivc_cursor.h"
#include "viewer/point.h"

class QwtPlot;

namespace tarvel::viewer {

class IvcCursors {
  public:
    // Dark enough to read on the light canvas: a contrast of 4.9 : 1 and 5.5 : 1 against it.
    static inline const QColor COLOR_FOR_REST{0, 110, 0};
    static inline const QColor COLOR_FOR_SELECTED{190, 0, 0};
    static constexpr double DISTANCE_FOR_SELECTION = 3.0;

    // An invalid colour takes the default.
    explicit IvcCursors(QwtPlot* plot, const std::optional<QFont>& font = std::nullopt,
                        const QColor& color_for_rest = {}, const QColor& color_for_selected = {},
                        const QString& x_label = {}, const QString& y_label = {},
                        std::optional<int> accuracy = std::nullopt);
    ~IvcCursors();
    IvcCursors(const IvcCursors&) = delete;
    IvcCursors& operator=(const IvcCursors&) = delete;

    // The cursor at `index`, or null for an index outside the list.
    IvcCursor* operator[](int index) const;
    std::vector<IvcCursor*> cursors() const;
    std::vector<IvcCursor*> get_list_of_all_cursors() const { return cursors(); }
    std::optional<int> current_index() const { return current_index_; }
    bool is_empty() const { return cursors_.empty(); }

    void add_cursor(const Point& pos);
    std::optional<int> find_cursor_at_point(const QPoint& pos) const;
    bool find_cursor_for_context_menu(const QPoint& pos);
    void set_current_cursor(const QPoint& pos);
    void move_cursor(const Point& pos);
    void paint_current_cursor();
    void remove_current_cursor();
    void remove_all_cursors();
    void attach(QwtPlot* plot);
    void detach();
    void set_axis_labels(const QString& x_label, const QString& y_label);

  private:
    void replot() const;

    QwtPlot* plot_;
    std::vector<std::unique_ptr<IvcCursor>> cursors_;
    std::optional<int> current_index_;
    std::optional<QFont> font_;
    QString x_label_;
    QString y_label_;
    std::optional<int> accuracy_;
    QColor color_for_rest_;
    QColor color_for_selected_;
};

}  // namespace tarvel::viewer
