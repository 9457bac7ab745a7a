/*
 * Draws current-voltage curves on axes that run from minus to plus a half-width, and lets the
 * mouse select, drag, add and remove cursors. Requested scales and minimum borders meet in
 * apply_scale, which lays out the axes again only when an interval changed. A centre text replaces
 * the drawing by detaching its items, and a set center_marker_ tells the other methods that this
 * state is on. Presses and releases are handled by the plot, moves by an event filter on the
 * canvas; left_button_held_ links them during a drag.
 */
#include "viewer/ivc_viewer.h"

#include <qwt_legend.h>
#include <qwt_painter.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>
#include <qwt_text.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "appcore/unit_names.h"
#include "core/errors.h"
#include "core/program_dir.h"
#include "viewer/centre_text_label.h"

namespace tarvel::viewer {

// The macro only marks the text for translation. The lookup happens at run time in translated(),
// which has to use the same context "t".
const char* const IvcViewer::DEFAULT_X_TITLE = QT_TRANSLATE_NOOP("t", "Напряжение, В");
const char* const IvcViewer::DEFAULT_Y_TITLE = QT_TRANSLATE_NOOP("t", "Ток, мА");

namespace {

const QColor CURVE_COLOR(255, 0, 0, 200);
const QColor DOTTED_GRID_COLOR(128, 128, 128);
constexpr int AXIS_CROSS_WIDTH = 2;
constexpr int MAX_TICKS = 5;
constexpr int LOWER_TEXT_SPACING = 10;
constexpr double CENTER_TEXT_Z = 100.0;
// Room between the scale ends and the canvas border, so that wide curves at the axis ends are
// not cut, and around the plot for the end labels of the scales.
constexpr int CANVAS_MARGIN = 6;
constexpr int PLOT_MARGIN = 8;

QString translated(const char* text) {
    return QCoreApplication::translate("t", text);
}

QFont font_of_size(int point_size) {
    QFont font = QApplication::font();
    font.setPointSize(point_size);
    return font;
}

QColor color_or(const QColor& color, const QColor& fallback) {
    return color.isValid() ? color : fallback;
}

// The requested half-width when it is a number beyond the border, else the border.
double half_width(std::optional<double> requested, double border) {
    // The sign is dropped: with a border of 1.0, a request of -5 gives 5 and one of 0.4 gives 1.0.
    // A NaN fails the comparison and gives the border as well.
    if (requested && std::abs(*requested) > border) {
        return std::abs(*requested);
    }
    return border;
}

double round_2(double value) {
    // Halves go away from zero, the same on both sides of the origin: -0.126 becomes -12.6, then
    // -13, then -0.13.
    return std::round(value * 100.0) / 100.0;
}

std::unique_ptr<QwtPlotMarker> text_marker(const QString& text, const QFont& font,
                                           const QColor& color) {
    auto marker = std::make_unique<QwtPlotMarker>();
    QwtText label(text);
    label.setFont(font);
    label.setColor(color);
    label.setRenderFlags(Qt::AlignLeft | Qt::AlignVCenter);
    marker->setLabel(label);
    // The origin is only a starting place; apply_scale moves the lower text to its corner.
    marker->setValue(0.0, 0.0);
    return marker;
}

}  // namespace

IvcViewer::IvcViewer(QWidget* owner, QWidget* parent, const IvcViewerOptions& options)
    : QwtPlot(parent),
      owner_(owner),
      grid_color_(color_or(options.grid_color, DEFAULT_GRID_COLOR)),
      text_color_(color_or(options.text_color, DEFAULT_TEXT_COLOR)),
      title_font_(options.title_font.value_or(font_of_size(DEFAULT_TITLE_FONT_SIZE))),
      grid_(std::make_unique<QwtPlotGrid>()),
      axis_cross_(std::make_unique<QwtPlotMarker>()),
      x_title_(options.x_title.value_or(translated(DEFAULT_X_TITLE))),
      y_title_(options.y_title.value_or(translated(DEFAULT_Y_TITLE))),
      x_unit_(options.x_unit.value_or(QString::fromLatin1(appcore::VOLTAGE_UNIT))),
      y_unit_(options.y_unit.value_or(QString::fromLatin1(appcore::CURRENT_UNIT))),
      cursors_(std::make_unique<IvcCursors>(
          this,
          CursorStyle(options.cursor_font, options.x_label, options.y_label, options.accuracy),
          options.color_for_rest_cursors, options.color_for_selected_cursor)),
      menu_items_{
          {EXPORT_IVC, QT_TRANSLATE_NOOP("t", "Экспортировать сигнатуры в файл"), {}},
          {SAVE_SCREENSHOT, QT_TRANSLATE_NOOP("t", "Сохранить скриншот"), {}},
          {ADD_CURSOR, QT_TRANSLATE_NOOP("t", "Добавить метку"), {}},
          {REMOVE_CURSOR, QT_TRANSLATE_NOOP("t", "Удалить метку"), {}},
          {REMOVE_ALL_CURSORS, QT_TRANSLATE_NOOP("t", "Удалить все метки"), {}},
      } {
    // Items are members, deleted before the plot; the plot must not delete them again.
    setAutoDelete(false);
    // Split polylines overlap at the joints, which shows as dark dots on translucent curves.
    QwtPainter::setPolylineSplitting(false);
    setContentsMargins(PLOT_MARGIN, PLOT_MARGIN, PLOT_MARGIN, PLOT_MARGIN);
    // Qwt gives the canvas margin no effect while the canvas is aligned to the scales, so the
    // alignment has to be off for the next line to work.
    plotLayout()->setAlignCanvasToScales(false);
    plotLayout()->setCanvasMargin(CANVAS_MARGIN);

    auto* plot_canvas = qobject_cast<QwtPlotCanvas*>(canvas());
    if (plot_canvas) {
        plot_canvas->setFrameStyle(QFrame::Box | QFrame::Plain);
        plot_canvas->setLineWidth(1);
        // Every change redraws the whole canvas anyway, and the live view changes it at every
        // frame: a backing store would only add a copy of the whole canvas to each frame.
        plot_canvas->setPaintAttribute(QwtPlotCanvas::BackingStore, false);
    }
    setCanvasBackground(QBrush(color_or(options.back_color, DEFAULT_BACK_COLOR)));

    grid_->enableXMin(true);
    grid_->enableYMin(true);
    if (options.solid_axis_enabled) {
        // A pen of width 0 is cosmetic in Qt: it stays one pixel wide under any painter scaling.
        grid_->setMajorPen(QPen(grid_color_, 0, Qt::SolidLine));
    } else {
        grid_->setMajorPen(QPen(DOTTED_GRID_COLOR, 0, Qt::DotLine));
    }
    grid_->setMinorPen(QPen(DOTTED_GRID_COLOR, 0, Qt::DotLine));
    grid_->attach(this);

    axis_cross_->setValue(0.0, 0.0);
    axis_cross_->setLineStyle(QwtPlotMarker::Cross);
    axis_cross_->setLinePen(QPen(grid_color_, AXIS_CROSS_WIDTH));
    axis_cross_->setZ(0.0);
    axis_cross_->attach(this);

    canvas()->setCursor(Qt::ArrowCursor);
    const QFont axis_font = options.axis_font.value_or(font_of_size(DEFAULT_AXIS_FONT_SIZE));
    for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) {
        setAxisMaxMajor(axis, MAX_TICKS);
        setAxisMaxMinor(axis, MAX_TICKS);
        setAxisFont(axis, axis_font);
        enableAxis(axis, options.axis_label_enabled);
    }
    enable_context_menu();
    apply_axis_titles();
    apply_scale();

    // Without tracking, Qt reports moves only while a button is down, and the pointer could not
    // change shape when it merely hovers over a cursor.
    setMouseTracking(true);
    canvas()->setMouseTracking(true);
    // Moves over the canvas go to that child widget, not to the plot, so they are picked up by a
    // filter.
    canvas()->installEventFilter(this);
}

IvcViewer::~IvcViewer() {
    // An override cursor belongs to the whole application and would outlive the plot if it were
    // not given back here.
    set_pointer_shape(std::nullopt);
}

// Curves

PlotCurve* IvcViewer::add_curve(const QString& title) {
    // The number counts the curves already there, titled ones included: after two curves the next
    // untitled one is "curve #3".
    const QString name =
        title.isEmpty() ? QStringLiteral("curve #%1").arg(curves_.size() + 1) : title;
    auto curve = std::make_unique<PlotCurve>(this, name);
    curve->setPen(QPen(CURVE_COLOR, PlotCurve::DEFAULT_WIDTH));
    connect(curve.get(), &PlotCurve::curve_changed, this, &IvcViewer::curve_changed);
    // While a centre text is shown nothing else is drawn; clearing it attaches every curve.
    if (!center_marker_) {
        curve->attach(this);
    }
    curves_.push_back(std::move(curve));
    replot();
    // The plot owns the curve. The pointer stays good when the vector grows, because only the
    // unique_ptr moves and not the curve.
    return curves_.back().get();
}

std::vector<PlotCurve*> IvcViewer::curves() const {
    std::vector<PlotCurve*> list;
    for (const auto& curve : curves_) {
        list.push_back(curve.get());
    }
    return list;
}

bool IvcViewer::check_non_empty_curves() const {
    return std::any_of(curves_.begin(), curves_.end(),
                       [](const auto& curve) { return !curve->is_empty(); });
}

// Scales

void IvcViewer::set_scale(std::optional<double> x_scale, std::optional<double> y_scale) {
    // The request is stored as given and limited only when read. A request of 0.8 under a border
    // of 1.0 shows 1.0, and shows 0.8 once the border drops to 0.5.
    requested_x_ = x_scale;
    requested_y_ = y_scale;
    apply_scale();
}

double IvcViewer::x_scale() const {
    return half_width(requested_x_, min_border_x_);
}

double IvcViewer::y_scale() const {
    return half_width(requested_y_, min_border_y_);
}

void IvcViewer::set_min_borders(double min_x, double min_y) {
    min_border_x_ = std::abs(min_x);
    min_border_y_ = std::abs(min_y);
    apply_scale();
    Q_EMIT min_borders_changed();
}

void IvcViewer::clear_min_borders() {
    set_min_borders(MIN_BORDER_X, MIN_BORDER_Y);
}

// Merges all ticks of an axis and takes the smallest gap between neighbours, so ticks at 0, 0.2,
// 0.4 and 1.0 give 0.2. Equal ticks are skipped, and an axis with fewer than two different ticks
// gives 0.
std::pair<double, double> IvcViewer::get_minor_axis_step() const {
    auto step = [this](int axis) {
        const QwtScaleDiv& div = axisScaleDiv(axis);
        QList<double> ticks = div.ticks(QwtScaleDiv::MinorTick) +
                              div.ticks(QwtScaleDiv::MediumTick) +
                              div.ticks(QwtScaleDiv::MajorTick);
        std::sort(ticks.begin(), ticks.end());
        double smallest = 0.0;
        for (int i = 1; i < ticks.size(); ++i) {
            const double gap = ticks[i] - ticks[i - 1];
            if (gap > 0.0 && (smallest == 0.0 || gap < smallest)) {
                smallest = gap;
            }
        }
        return smallest;
    };
    return {step(QwtPlot::xBottom), step(QwtPlot::yLeft)};
}

void IvcViewer::apply_scale() {
    const double x = x_scale();
    const double y = y_scale();
    // This has to come before the early return below: a newly made lower text must reach its
    // corner even when the scale has not changed.
    if (lower_marker_) {
        lower_marker_->setValue(-x, -y);
    }
    // A full replot lays out the scales again, which costs as much as drawing the curves; the
    // live view re-applies an unchanged scale at every frame.
    if (axisScaleDiv(QwtPlot::xBottom).interval() == QwtInterval(-x, x) &&
        axisScaleDiv(QwtPlot::yLeft).interval() == QwtInterval(-y, y)) {
        replot_canvas();
        return;
    }
    // Fixed limits switch autoscaling off. Qwt works out the new scale division in replot(), and
    // that division is what the check above reads at the next call.
    setAxisScale(QwtPlot::xBottom, -x, x);
    setAxisScale(QwtPlot::yLeft, -y, y);
    replot();
}

// Bypasses QwtPlot::replot(), which would also update the axes, so a scale or title change must
// not rely on it.
void IvcViewer::replot_canvas() {
    if (auto* plot_canvas = qobject_cast<QwtPlotCanvas*>(canvas())) {
        plot_canvas->replot();
    } else {
        canvas()->update();
    }
}

// Titles and texts

void IvcViewer::set_x_axis_title(const QString& title, const QString& label) {
    x_title_ = title;
    apply_axis_titles();
    cursors_->set_axis_labels(label, {});
}

void IvcViewer::set_y_axis_title(const QString& title, const QString& label) {
    y_title_ = title;
    apply_axis_titles();
    cursors_->set_axis_labels({}, label);
}

void IvcViewer::apply_axis_titles() {
    QwtText x_title(x_title_);
    x_title.setFont(title_font_);
    // A narrow plot puts the unit on a line of its own rather than cutting the title.
    x_title.setRenderFlags(Qt::AlignCenter | Qt::TextWordWrap);
    setAxisTitle(QwtPlot::xBottom, x_title);
    QwtText y_title(y_title_);
    y_title.setFont(title_font_);
    setAxisTitle(QwtPlot::yLeft, y_title);
    replot();
}

void IvcViewer::set_center_text(const QString& text, const std::optional<QFont>& font,
                                const QColor& color) {
    // An earlier centre text is undone first, which attaches everything again, so the detaching
    // below starts from the same state each time. The lower text is not detached and remains in
    // place.
    clear_center_text();
    grid_->detach();
    axis_cross_->detach();
    cursors_->detach();
    for (const auto& curve : curves_) {
        curve->detach();
    }
    center_text_ = text;
    QwtText label(text);
    label.setFont(font.value_or(font_of_size(DEFAULT_CENTER_TEXT_FONT_SIZE)));
    label.setColor(color_or(color, text_color_));
    center_marker_ = std::make_unique<CentreTextLabel>(label);
    center_marker_->setZ(CENTER_TEXT_Z);
    center_marker_->attach(this);
    replot();
}

void IvcViewer::clear_center_text() {
    if (!center_marker_) {
        return;
    }
    // Deleting a Qwt item also detaches it. The pointer itself is the flag for the centre-text
    // state, so this ends that state for add_curve and the mouse handlers too.
    center_marker_.reset();
    center_text_.reset();
    grid_->attach(this);
    axis_cross_->attach(this);
    // Qwt draws items of equal z in the order they were attached, so going through the list in
    // order keeps such curves stacked as before.
    for (const auto& curve : curves_) {
        curve->attach(this);
    }
    cursors_->attach(this);
    replot();
}

void IvcViewer::set_lower_text(const QString& text, const std::optional<QFont>& font,
                               const QColor& color) {
    if (lower_text_ == text) {
        return;
    }
    clear_lower_text();
    lower_text_ = text;
    lower_marker_ = text_marker(text, font.value_or(font_of_size(DEFAULT_LOWER_TEXT_FONT_SIZE)),
                                color_or(color, grid_color_));
    // The label lies above and to the right of its point, which keeps it inside the canvas when
    // the point is the lower-left corner.
    lower_marker_->setLabelAlignment(Qt::AlignTop | Qt::AlignRight);
    lower_marker_->setSpacing(LOWER_TEXT_SPACING);
    lower_marker_->attach(this);
    // Places the marker just made at (-x, -y) and redraws.
    apply_scale();
}

void IvcViewer::clear_lower_text() {
    lower_marker_.reset();
    lower_text_.reset();
    replot();
}

void IvcViewer::show_legend(const std::optional<QFont>& font) {
    auto* legend = new QwtLegend;
    if (font) {
        legend->setFont(*font);
    }
    // The plot takes ownership of the legend and deletes the one it had, so repeated calls do not
    // pile up legends.
    insertLegend(legend, QwtPlot::TopLegend);
    replot();
}

// Cursors

void IvcViewer::add_cursor(const QPoint& position) {
    cursors_->add_cursor(axis_values(position));
    // IvcCursors::add_cursor attaches the new cursor at once, which would show it over the centre
    // text. It stays in the list and appears when the text is cleared.
    if (center_marker_) {
        cursors_->detach();
    }
}

// Adding and removing exclude each other: switching one mode on switches the other off, while
// switching one off leaves the other alone.
void IvcViewer::set_state_adding_cursor(bool state) {
    adding_cursor_ = state;
    if (state) {
        removing_cursor_ = false;
    }
}

void IvcViewer::set_state_removing_cursor(bool state) {
    removing_cursor_ = state;
    if (state) {
        adding_cursor_ = false;
    }
}

Point IvcViewer::axis_values(const QPoint& pos) const {
    // canvasMap() counts pixels from the canvas corner, but `pos` counts from the plot's. With the
    // canvas at (60, 10), the position (160, 60) becomes (100, 50).
    const QPoint on_canvas = pos - canvas()->pos();
    return {round_2(canvasMap(QwtPlot::xBottom).invTransform(on_canvas.x())),
            round_2(canvasMap(QwtPlot::yLeft).invTransform(on_canvas.y()))};
}

// Mouse

bool IvcViewer::canvas_contains(const QPoint& pos) const {
    // The far edges count as inside: with left 60 and width 100, x is accepted from 60 through
    // 160.
    const QRect area = canvas()->geometry();
    return pos.x() >= area.left() && pos.x() <= area.left() + area.width() &&
           pos.y() >= area.top() && pos.y() <= area.top() + area.height();
}

bool IvcViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas() && (event->type() == QEvent::Leave || event->type() == QEvent::Hide)) {
        // A pointer that leaves straight from over a cursor must not keep the plot's shape
        // over the rest of the program.
        if (event->type() == QEvent::Hide) {
            // Hiding ends a drag, so the shape is given back below. A plain Leave during a drag
            // keeps both the drag and the closed hand.
            left_button_held_ = false;
        }
        if (!left_button_held_) {
            set_pointer_shape(std::nullopt);
        }
    }
    if (watched != canvas() || event->type() != QEvent::MouseMove) {
        return QwtPlot::eventFilter(watched, event);
    }
    // The event is in canvas pixels, while cursor lookup and axis_values expect plot-widget
    // pixels.
    const QPoint pos = canvas()->mapToParent(static_cast<QMouseEvent*>(event)->pos());
    update_pointer_shape(pos);
    // Outside the canvas the dragged cursor waits at its last place and follows again when the
    // pointer returns.
    if (canvas_contains(pos) && left_button_held_) {
        cursors_->move_cursor(axis_values(pos));
    }
    // The move ends here; neither the canvas nor the base class filter sees it.
    return true;
}

void IvcViewer::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Other buttons leave the selection alone, and under a centre text the hidden cursors cannot
    // be selected, added or removed with the mouse.
    if (event->button() != Qt::LeftButton || center_marker_) {
        return;
    }
    const QPoint pos = event->pos();
    // Selects the cursor under the pointer, or clears the selection when there is none. It must
    // run before the removal and the drag below, since both act on the current cursor.
    cursors_->set_current_cursor(pos);
    const bool in_reach = cursors_->find_cursor_at_point(pos).has_value();
    bool dragging = false;
    if (in_reach) {
        if (removing_cursor_) {
            cursors_->remove_current_cursor();
        } else {
            dragging = true;
        }
    } else if (adding_cursor_ && canvas_contains(pos)) {
        // On an axis the point would lie outside the scale, where no cursor is drawn.
        cursors_->add_cursor(axis_values(pos));
    }
    // True means that a cursor is being dragged, not just that the button is down. A press that
    // adds or removes a cursor, or hits nothing, leaves it false, so a new cursor has to be
    // pressed again to be moved.
    left_button_held_ = dragging;
    set_pointer_shape(dragging ? std::optional(Qt::ClosedHandCursor) : std::nullopt);
}

void IvcViewer::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    left_button_held_ = false;
    // With the drag over, the shape is chosen afresh: the pointing hand if the pointer is still on
    // a cursor, otherwise none of the plot's own.
    update_pointer_shape(event->pos());
}

void IvcViewer::update_pointer_shape(const QPoint& pos) {
    if (left_button_held_) {
        set_pointer_shape(Qt::ClosedHandCursor);
    } else if (!center_marker_ && cursors_->find_cursor_at_point(pos)) {
        // Under a centre text the cursors are hidden and cannot be taken.
        set_pointer_shape(Qt::PointingHandCursor);
    } else {
        set_pointer_shape(std::nullopt);
    }
}

// Qt keeps override cursors on an application-wide stack, and the plot holds at most one entry
// there. The first shape pushes it, later shapes change it in place, and an empty shape pops it,
// so one restore is always enough.
void IvcViewer::set_pointer_shape(std::optional<Qt::CursorShape> shape) {
    // Only the override this plot pushed is changed or taken back. Another one in force (the
    // program's hidden cursor, a busy cursor) is left alone and not covered either.
    if (!own_override_cursor_ && QApplication::overrideCursor() != nullptr) {
        return;
    }
    if (!shape) {
        if (own_override_cursor_) {
            QApplication::restoreOverrideCursor();
            own_override_cursor_ = false;
        }
    } else if (own_override_cursor_) {
        QApplication::changeOverrideCursor(QCursor(*shape));
    } else {
        QApplication::setOverrideCursor(QCursor(*shape));
        own_override_cursor_ = true;
    }
}

}  // namespace tarvel::viewer
