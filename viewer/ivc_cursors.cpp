/*
 * Keeps the cursors of one plot in a vector and remembers the selected one by its index. A click
 * is matched to a cursor by pixel distance, the index found is stored, and a repaint gives that
 * cursor the selected colour and the others the rest colour. move_cursor and remove_current_cursor
 * act on the stored index, so a selection has to come first.
 */
#include "viewer/ivc_cursors.h"

#include <qwt_plot.h>

#include <cmath>

namespace tarvel::viewer {

// The style sits behind a shared pointer that add_cursor passes to each cursor, so set_axis_labels
// changes it in one place and then only has the texts rebuilt.
IvcCursors::IvcCursors(QwtPlot* plot, CursorStyle style, const QColor& color_for_rest,
                       const QColor& color_for_selected)
    : plot_(plot),
      style_(std::make_shared<CursorStyle>(std::move(style))),
      color_for_rest_(color_for_rest.isValid() ? color_for_rest : COLOR_FOR_REST),
      color_for_selected_(color_for_selected.isValid() ? color_for_selected : COLOR_FOR_SELECTED) {}

IvcCursors::~IvcCursors() = default;

IvcCursor* IvcCursors::operator[](int index) const {
    if (index < 0 || index >= static_cast<int>(cursors_.size())) {
        return nullptr;
    }
    return cursors_[static_cast<std::size_t>(index)].get();
}

std::vector<IvcCursor*> IvcCursors::cursors() const {
    std::vector<IvcCursor*> list;
    for (const auto& cursor : cursors_) {
        list.push_back(cursor.get());
    }
    return list;
}

void IvcCursors::add_cursor(const Point& pos) {
    // The new cursor becomes the current one, so the earlier ones go back to the rest colour
    // first.
    for (const auto& cursor : cursors_) {
        cursor->paint(color_for_rest_);
    }
    auto cursor = std::make_unique<IvcCursor>(pos, plot_, style_);
    cursor->paint(color_for_selected_);
    cursor->attach(plot_);
    cursors_.push_back(std::move(cursor));
    current_index_ = static_cast<int>(cursors_.size()) - 1;
    replot();
}

// The limit is inclusive: with a cursor at pixel (100, 100), a click at (103, 100) is 3.0 away and
// hits, while (102, 103) is about 3.6 away and misses.
std::optional<int> IvcCursors::find_cursor_at_point(const QPoint& pos) const {
    std::optional<int> found;
    double best = 0.0;
    for (std::size_t i = 0; i < cursors_.size(); ++i) {
        const QPoint px = cursors_[i]->get_cursor_coordinates_in_px();
        const double distance = std::hypot(pos.x() - px.x(), pos.y() - px.y());
        // Strictly nearer only, so the earlier of equally near cursors wins.
        if (distance <= DISTANCE_FOR_SELECTION && (!found || distance < best)) {
            found = static_cast<int>(i);
            best = distance;
        }
    }
    return found;
}

bool IvcCursors::find_cursor_for_context_menu(const QPoint& pos) {
    const std::optional<int> index = find_cursor_at_point(pos);
    // A miss leaves the selection as it was, whereas set_current_cursor clears it.
    if (!index) {
        return false;
    }
    current_index_ = index;
    paint_current_cursor();
    return true;
}

void IvcCursors::set_current_cursor(const QPoint& pos) {
    current_index_ = find_cursor_at_point(pos);
    paint_current_cursor();
}

void IvcCursors::move_cursor(const Point& pos) {
    if (IvcCursor* cursor = current_index_ ? (*this)[*current_index_] : nullptr) {
        cursor->move(pos);
        replot();
    }
}

void IvcCursors::paint_current_cursor() {
    for (const auto& cursor : cursors_) {
        cursor->paint(color_for_rest_);
    }
    if (IvcCursor* cursor = current_index_ ? (*this)[*current_index_] : nullptr) {
        cursor->paint(color_for_selected_);
    }
    replot();
}

void IvcCursors::remove_current_cursor() {
    if (!current_index_ || !(*this)[*current_index_]) {
        return;
    }
    cursors_.erase(cursors_.begin() + *current_index_);  // detaches the marker
    // The erase moves later cursors down by one, so the old index would now name another cursor or
    // none.
    current_index_.reset();
    replot();
}

void IvcCursors::remove_all_cursors() {
    cursors_.clear();
    current_index_.reset();
    replot();
}

void IvcCursors::attach(QwtPlot* plot) {
    plot_ = plot;
    for (const auto& cursor : cursors_) {
        cursor->attach(plot);
    }
    replot();
}

void IvcCursors::detach() {
    // The cursors stay in the list and the selection is kept, so attach() can bring them back
    // unchanged.
    for (const auto& cursor : cursors_) {
        cursor->detach();
    }
    replot();
}

void IvcCursors::set_axis_labels(const QString& x_label, const QString& y_label) {
    style_->set_axis_labels(x_label, y_label);
    for (const auto& cursor : cursors_) {
        cursor->update_text();
    }
    replot();
}

void IvcCursors::replot() const {
    if (plot_) {
        plot_->replot();
    }
}

}  // namespace tarvel::viewer
