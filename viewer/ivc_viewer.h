#pragma once

// The IV-curve plot: closed current-voltage loops on axes symmetric about the origin (volts to
// the right, milliamperes upwards), with grid, axis cross, cursors, a centre text that replaces
// the drawing, a lower-left text, a context menu (CSV export, screenshot of the owner, cursors)
// and mouse handling for the cursors. Every change shows at once without a further call.
// The context menu is defined in ivc_viewer_menu.cpp, the export and screenshot files in
// ivc_viewer_files.cpp.

#include <qwt_plot.h>

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "viewer/ivc_cursors.h"
#include "viewer/plot_curve.h"
#include "viewer/point.h"

class QMenu;
class QwtPlotGrid;
class QwtPlotMarker;

namespace tarvel::viewer {

class CentreTextLabel;

// Styling of a plot. Invalid colours and absent values take the plot's defaults.
struct IvcViewerOptions {
    bool solid_axis_enabled = true;
    QColor grid_color;
    QColor back_color;
    QColor text_color;
    QColor color_for_rest_cursors;
    QColor color_for_selected_cursor;
    bool axis_label_enabled = true;
    std::optional<QFont> axis_font;
    std::optional<QFont> cursor_font;
    std::optional<QFont> title_font;
    std::optional<QString> x_title;
    std::optional<QString> y_title;
    QString x_label;
    QString y_label;
    std::optional<QString> x_unit;
    std::optional<QString> y_unit;
    std::optional<int> accuracy;
};

class IvcViewer : public QwtPlot {
    Q_OBJECT

  public:
    static constexpr int DEFAULT_AXIS_FONT_SIZE = 20;
    static inline const QColor DEFAULT_BACK_COLOR{225, 237, 235};
    static constexpr int DEFAULT_CENTER_TEXT_FONT_SIZE = 40;
    static inline const QColor DEFAULT_GRID_COLOR{0, 0, 0};
    static constexpr int DEFAULT_LOWER_TEXT_FONT_SIZE = 10;
    static inline const QColor DEFAULT_TEXT_COLOR{255, 0, 0};
    static constexpr int DEFAULT_TITLE_FONT_SIZE = 20;
    // Source texts, shown through the translation context "t".
    static const char* const DEFAULT_X_TITLE;
    static const char* const DEFAULT_Y_TITLE;
    static constexpr double MIN_BORDER_X = 1.0;
    static constexpr double MIN_BORDER_Y = 0.5;

    // Keys of the context-menu items, as localize_widget() names them.
    static constexpr const char* EXPORT_IVC = "export_ivc";
    static constexpr const char* SAVE_SCREENSHOT = "save_screenshot";
    static constexpr const char* ADD_CURSOR = "add_cursor";
    static constexpr const char* REMOVE_CURSOR = "remove_cursor";
    static constexpr const char* REMOVE_ALL_CURSORS = "remove_all_cursors";

    // `owner` (may be null) is the widget that save_screenshot grabs.
    explicit IvcViewer(QWidget* owner, QWidget* parent = nullptr,
                       const IvcViewerOptions& options = {});
    ~IvcViewer() override;

    QWidget* owner() const { return owner_; }

    // Curves
    // A new curve, drawn red at alpha 200, width 4; without a title "curve #<number>".
    PlotCurve* add_curve(const QString& title = {});
    std::vector<PlotCurve*> curves() const;
    bool check_non_empty_curves() const;

    // Scales: half-widths of the axes in volts and milliamperes, never below the borders.
    void set_scale(std::optional<double> x_scale, std::optional<double> y_scale);
    double x_scale() const;
    double y_scale() const;
    void set_min_borders(double min_x, double min_y);
    std::pair<double, double> get_min_borders() const { return {min_border_x_, min_border_y_}; }
    void clear_min_borders();
    std::pair<double, double> get_minor_axis_step() const;
    // Sets both axes by the scale rule and moves the lower text to the lower-left corner.
    void apply_scale();

    // Titles and texts
    void set_x_axis_title(const QString& title, const QString& label = {});
    void set_y_axis_title(const QString& title, const QString& label = {});
    void set_center_text(const QString& text, const std::optional<QFont>& font = std::nullopt,
                         const QColor& color = {});
    void clear_center_text();
    std::optional<QString> center_text() const { return center_text_; }
    void set_lower_text(const QString& text, const std::optional<QFont>& font = std::nullopt,
                        const QColor& color = {});
    void clear_lower_text();
    std::optional<QString> lower_text() const { return lower_text_; }
    void show_legend(const std::optional<QFont>& font = std::nullopt);

    // Context menu and files
    void enable_context_menu();
    void disable_context_menu();
    // Translations of the menu items by key; an item not named goes back to its default.
    void localize_widget(const QHash<QString, QString>& translations);
    QString menu_item_label(const QString& key) const;
    void set_path_to_directory(const QString& dir_path);
    QString default_directory() const { return default_directory_; }
    // The menu for a widget position, parented to the plot; null when none may open.
    QMenu* create_context_menu(const QPoint& pos);
    // Steps of export_ivc after the file is chosen: ".csv" is appended when missing, the
    // file's directory becomes the default one. Errors of writing reach the caller (OSError).
    void export_ivc_to_file(const QString& file_name);
    // Grabs the owner into `file_name` (format from the extension).
    void save_screenshot_to_file(const QString& file_name);

    // Cursors
    IvcCursors& cursors() { return *cursors_; }
    void set_state_adding_cursor(bool state);
    bool get_state_adding_cursor() const { return adding_cursor_; }
    void set_state_removing_cursor(bool state);
    bool get_state_removing_cursor() const { return removing_cursor_; }
    // Axis values of a plot-widget position, rounded to 2 decimals.
    Point axis_values(const QPoint& pos) const;

  public Q_SLOTS:
    void export_ivc(bool ask_where_to_export = true);
    void save_screenshot();
    void show_context_menu(const QPoint& pos);
    void add_cursor(const QPoint& position);
    void remove_cursor() { cursors_->remove_current_cursor(); }
    void remove_all_cursors() { cursors_->remove_all_cursors(); }

  Q_SIGNALS:
    void curve_changed();
    void default_path_changed(const QString& directory);
    void min_borders_changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    struct MenuItem {
        const char* key;
        const char* default_text;
        std::optional<QString> translation;
    };

    void apply_axis_titles();
    // Redraws the canvas only, for changes that leave scales and layout as they are.
    void replot_canvas();
    QString default_file_path(const QString& base_name, const QString& extension) const;
    void set_default_directory_of(const QString& file_name);
    bool canvas_contains(const QPoint& pos) const;
    void update_pointer_shape(const QPoint& pos);
    void set_pointer_shape(std::optional<Qt::CursorShape> shape);

    QPointer<QWidget> owner_;  // not necessarily an ancestor, so it may go first
    QColor grid_color_;
    QColor text_color_;
    QFont title_font_;
    std::unique_ptr<QwtPlotGrid> grid_;
    std::unique_ptr<QwtPlotMarker> axis_cross_;
    QString x_title_;
    QString y_title_;
    QString x_unit_;
    QString y_unit_;
    std::optional<double> requested_x_;
    std::optional<double> requested_y_;
    double min_border_x_ = MIN_BORDER_X;
    double min_border_y_ = MIN_BORDER_Y;
    std::vector<std::unique_ptr<PlotCurve>> curves_;
    std::unique_ptr<IvcCursors> cursors_;
    std::optional<QString> center_text_;
    std::unique_ptr<CentreTextLabel> center_marker_;
    std::optional<QString> lower_text_;
    std::unique_ptr<QwtPlotMarker> lower_marker_;
    bool adding_cursor_ = false;
    bool removing_cursor_ = false;
    bool left_button_held_ = false;
    // The override cursor this plot pushed is in force; no other is ever touched.
    bool own_override_cursor_ = false;
    QString default_directory_ = QStringLiteral(".");
    std::vector<MenuItem> menu_items_;
};

}  // namespace tarvel::viewer
