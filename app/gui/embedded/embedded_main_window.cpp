#include "app/gui/embedded/embedded_main_window.h"

#include <QTabWidget>

#include "core/program_dir.h"
#include "forms/form_loader.h"
#include "viewer/viewer.h"

namespace tarvel::app {

template <typename T>
T* EmbeddedMainWindow::child(const char* name) const {
    return forms::required_child<T>(this, QString::fromLatin1(name));
}

EmbeddedMainWindow::EmbeddedMainWindow(FileManager* file_manager, QWidget* parent,
                                       const MainWindowSettings& settings)
    : MainWindow(file_manager, parent, settings) {
    forms::load_form_onto(
        this, core::runtime_path(QStringLiteral("app/gui/embedded/embeddedmainwindow.ui")));

    install_viewer(new viewer::Viewer(this));

    push_button_freeze_curve_a_ = child<QPushButton>("push_button_freeze_curve_a");
    push_button_freeze_curve_b_ = child<QPushButton>("push_button_freeze_curve_b");
    push_button_sound_enable_ = child<QPushButton>("push_button_sound_enable");
    push_button_save_image_ = child<QPushButton>("push_button_save_image");
    tab_write_plan_ = child<QWidget>("tab_write_plan");
    tab_test_plan_ = child<QWidget>("tab_test_plan");
    zp_label_num_ = child<QLabel>("zp_label_num");
    tp_label_num_ = child<QLabel>("tp_label_num");

    map_mode_buttons();
    push_state_to_form();
    connect_controls();
    refresh_main_area();
}

void EmbeddedMainWindow::map_mode_buttons() {
    current_to_button = {
        {appcore::Current::CURRENT_250UA, child<QPushButton>("push_button_current_250ua")},
        {appcore::Current::CURRENT_2_5MA, child<QPushButton>("push_button_current_2_5ma")},
        {appcore::Current::CURRENT_25MA, child<QPushButton>("push_button_current_25ma")},
    };
    frequency_to_button = {
        {appcore::Frequency::FREQUENCY_1HZ, child<QPushButton>("push_button_frequency_1hz")},
        {appcore::Frequency::FREQUENCY_10HZ, child<QPushButton>("push_button_frequency_10hz")},
        {appcore::Frequency::FREQUENCY_100HZ, child<QPushButton>("push_button_frequency_100hz")},
        {appcore::Frequency::FREQUENCY_1KHZ, child<QPushButton>("push_button_frequency_1khz")},
        {appcore::Frequency::FREQUENCY_10KHZ, child<QPushButton>("push_button_frequency_10khz")},
        {appcore::Frequency::FREQUENCY_100KHZ, child<QPushButton>("push_button_frequency_100khz")},
    };
    voltage_to_button = {
        {appcore::Voltage::VOLTAGE_1_2V, child<QPushButton>("push_button_voltage_1_2v")},
        {appcore::Voltage::VOLTAGE_3_3V, child<QPushButton>("push_button_voltage_3_3v")},
        {appcore::Voltage::VOLTAGE_5V, child<QPushButton>("push_button_voltage_5v")},
        {appcore::Voltage::VOLTAGE_12V, child<QPushButton>("push_button_voltage_12v")},
    };
}

void EmbeddedMainWindow::connect_controls() {
    connect_mode_buttons();
    connect(push_button_freeze_curve_a_, &QPushButton::toggled, this,
            &EmbeddedMainWindow::handle_freeze_curve_a_toggle);
    connect(push_button_freeze_curve_b_, &QPushButton::toggled, this,
            &EmbeddedMainWindow::handle_freeze_curve_b_toggle);
    connect(push_button_sound_enable_, &QPushButton::toggled, this,
            &EmbeddedMainWindow::handle_button_sound_enable_toggle);
    connect(push_button_save_image_, &QPushButton::clicked, this,
            &EmbeddedMainWindow::make_screenshot);
    connect(tab_widget, &QTabWidget::currentChanged, this, &EmbeddedMainWindow::handle_tab_changed);

    // Held arrows walk the pins through the scroller: one pin at once, faster while held.
    Scroller* walker = &scroller();
    for (const char* name : {"push_button_left_write_plan", "push_button_left_test_plan"}) {
        connect(child<QPushButton>(name), &QPushButton::pressed, walker, &Scroller::scroll_left);
        connect(child<QPushButton>(name), &QPushButton::released, walker, &Scroller::stop);
    }
    for (const char* name : {"push_button_right_write_plan", "push_button_right_test_plan"}) {
        connect(child<QPushButton>(name), &QPushButton::pressed, walker, &Scroller::scroll_right);
        connect(child<QPushButton>(name), &QPushButton::released, walker, &Scroller::stop);
    }

    const auto on_click = [this](const char* name, auto action) {
        connect(child<QPushButton>(name), &QPushButton::clicked, this, action);
    };
    on_click("push_button_save_write_plan", [this] { save_test_plan_to_file(); });
    on_click("push_button_new_point_write_plan", [this] { create_pin_on_plan(false); });
    on_click("push_button_save_test_plan", [this] { make_screenshot(); });
    on_click("push_button_force_start", [this] { start_ravo_force(); });
    on_click("push_button_calibrate", [this] { calibrate(); });
    on_click("push_button_score_threshold_minus",
             [this] { increase_or_decrease_score_threshold(false); });
    on_click("push_button_score_threshold_plus",
             [this] { increase_or_decrease_score_threshold(true); });
}

void EmbeddedMainWindow::handle_button_sound_enable_toggle(bool checked) {
    set_enable_sound(checked);
}

void EmbeddedMainWindow::handle_tab_changed(int index) {
    switch (index) {
        case 0:
            switch_compare_tab();
            break;
        case 1:
            switch_write_plan_tab();
            break;
        case 2:
            switch_test_plan_tab();
            break;
        case 3:
            switch_settings_tab();
            break;
        default:
            break;
    }
}

void EmbeddedMainWindow::_set_enable_sound(bool enable_sound) {
    push_button_sound_enable_->setChecked(enable_sound);
}

void EmbeddedMainWindow::_set_enable_sound_support(bool enable_sound_support) {
    push_button_sound_enable_->setEnabled(enable_sound_support);
}

void EmbeddedMainWindow::_set_reference_curve_state(appcore::CurveState state) {
    push_button_freeze_curve_a_->setChecked(state == appcore::CurveState::FROZEN);
}

void EmbeddedMainWindow::_set_test_curve_state(appcore::CurveState state) {
    push_button_freeze_curve_b_->setChecked(state == appcore::CurveState::FROZEN);
}

void EmbeddedMainWindow::_set_external_freeze_state(appcore::CurveState state) {
    const bool normal = state == appcore::CurveState::NORMAL;
    push_button_freeze_curve_a_->setEnabled(normal);
    push_button_freeze_curve_a_->setChecked(reference_curve_state() == appcore::CurveState::FROZEN);
    push_button_freeze_curve_b_->setEnabled(normal);
    push_button_freeze_curve_b_->setChecked(test_curve_state() == appcore::CurveState::FROZEN);
}

void EmbeddedMainWindow::_set_screenshots_allowed(bool allowed) {
    push_button_save_image_->setEnabled(allowed);
    tab_write_plan_->setEnabled(allowed);
    tab_test_plan_->setEnabled(allowed);
    if (!allowed) {
        tp_label_num_->clear();
        zp_label_num_->clear();
    }
}

// This window has no comment field: pins get the comment the window holds.
void EmbeddedMainWindow::_set_comment(const std::optional<QString>&) {}

void EmbeddedMainWindow::test_plan_ui_refresh(int index, int max_num, bool left, bool right,
                                              bool file_found) {
    const QString number =
        file_found ? QString::fromLatin1(PIN_NUMBER_FORMAT).arg(index + 1).arg(max_num) : QString();
    zp_label_num_->setText(number);
    tp_label_num_->setText(number);
    enable_plan_buttons(left, right, file_found);
}

}  // namespace tarvel::app
