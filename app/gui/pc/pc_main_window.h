#pragma once

// The desktop window: the form "pcmainwindow.ui" with radio buttons for the modes, check
// boxes for the freeze and the sound, and the buttons of the plan tabs, mapped onto the
// operations of MainWindow. It adds no logic of its own beyond its display hooks.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/gui/main_window.h"

namespace tarvel::app {

class PcMainWindow : public MainWindow {
    Q_OBJECT

  public:
    static constexpr int MIN_WIDTH = 700;
    static constexpr int MIN_HEIGHT = 400;
    // The plot yields width down to this in the smallest window; the side panel never yields
    // any, it scrolls only downwards.
    static constexpr int MIN_PLOT_WIDTH = 230;

    // Raises forms::FormError when the form is missing or lacks a widget.
    PcMainWindow(FileManager* file_manager, QWidget* parent = nullptr,
                 const MainWindowSettings& settings = {});

  public Q_SLOTS:
    void handle_check_box_sound_enable_changed(int state);
    void handle_tab_changed(int index);
    void set_text_comment();

  protected:
    void _set_debug(bool debug) override;
    void _set_fps(double fps) override;
    void _set_enable_sound(bool enable_sound) override;
    void _set_enable_sound_support(bool enable_sound_support) override;
    void _set_reference_curve_state(appcore::CurveState state) override;
    void _set_test_curve_state(appcore::CurveState state) override;
    void _set_external_freeze_state(appcore::CurveState state) override;
    void _set_screenshots_allowed(bool allowed) override;
    void _set_comment(const std::optional<QString>& comment) override;
    void test_plan_ui_refresh(const PinView& pin) override;
    void _set_save_as_dialog(bool save_as_dialog);

  private:
    template <typename T>
    T* child(const char* name) const;
    void fit_side_panel();
    void push_initial_state();
    void connect_controls();

    QCheckBox* check_box_freeze_curve_a_;
    QCheckBox* check_box_freeze_curve_b_;
    QCheckBox* check_box_sound_enable_;
    QGroupBox* group_box_sound_;
    QGroupBox* group_box_debug_;
    QLabel* label_fps_value_;
    QLineEdit* line_edit_comment_pin_;
    QPushButton* push_button_save_image_;
    QLabel* zp_label_num_;
    QLabel* tp_label_num_;
};

}  // namespace tarvel::app
