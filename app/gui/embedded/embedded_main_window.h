#pragma once

// The window of the instrument's own touch screen: the form "embeddedmainwindow.ui" with
// large checkable push buttons for the modes, the freeze and the sound, arrows that walk the
// pins while they are held, and plan tabs that are usable only while screenshots are
// allowed (the plans live on the flash drive). It adds no logic of its own beyond mapping
// the form onto the operations of MainWindow and its display hooks.

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "app/gui/embedded/screen_notice.h"
#include "app/gui/main_window.h"

namespace tarvel::app {

class EmbeddedMainWindow : public MainWindow {
    Q_OBJECT

  public:
    // The pin number in the label's own font, then the number of pins in smaller type.
    static constexpr const char* PIN_NUMBER_FORMAT =
        "%1<span style=\" font-size:12pt;\">/%2</span>";

    // Raises forms::FormError when the form is missing or lacks a widget.
    EmbeddedMainWindow(FileManager* file_manager, QWidget* parent = nullptr,
                       const MainWindowSettings& settings = {});

  public Q_SLOTS:
    void handle_button_sound_enable_toggle(bool checked);
    // 0 compare, 1 write plan, 2 test plan, 3 settings; other indices do nothing.
    void handle_tab_changed(int index);

  protected:
    void _set_enable_sound(bool enable_sound) override;
    void _set_enable_sound_support(bool enable_sound_support) override;
    void _set_reference_curve_state(appcore::CurveState state) override;
    void _set_test_curve_state(appcore::CurveState state) override;
    void _set_external_freeze_state(appcore::CurveState state) override;
    void _set_screenshots_allowed(bool allowed) override;
    void _set_comment(const std::optional<QString>& comment) override;
    void test_plan_ui_refresh(const PinView& pin) override;
    // Typed on the on-screen keyboard, over the whole window.
    std::optional<QString> ask_board_label() override;
    void _screenshot_saved(const QString& path) override;

  private:
    template <typename T>
    T* child(const char* name) const;
    void connect_controls();

    QPushButton* push_button_freeze_curve_a_;
    QPushButton* push_button_freeze_curve_b_;
    QPushButton* push_button_sound_enable_;
    QPushButton* push_button_save_image_;
    QWidget* tab_write_plan_;
    QWidget* tab_test_plan_;
    QLabel* zp_label_num_;
    QLabel* tp_label_num_;
    ScreenNotice* notice_;
};

}  // namespace tarvel::app
