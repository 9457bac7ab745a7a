/*
 * Binds the form of the embedded window to the logic in MainWindow. Operator actions go from the
 * buttons to inherited methods such as switch_to_tab and set_enable_sound, while methods such as
 * _set_enable_sound go the other way and put the state on the widgets. The constructor must find
 * the widgets before it pushes the state, since those methods use the stored pointers, and it
 * connects the signals after that.
 */
#include "app/gui/embedded/embedded_main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/program_dir.h"
#include "forms/form_loader.h"
#include "keyboard/keyboard_dialog.h"
#include "viewer/viewer.h"

namespace tarvel::app {

// Looks a form widget up by type and object name, so it is of use only once the constructor has
// loaded the form.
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
    notice_ = new ScreenNotice(this);

    map_mode_buttons(QStringLiteral("push_button_"));
    // The state goes in before connect_controls, so setting a freeze or sound button here does not
    // call the toggle handlers connected there.
    push_state_to_form();
    connect_controls();
    refresh_main_area();
}

void EmbeddedMainWindow::connect_controls() {
    connect_common_controls();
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
    // Each plan tab has its own arrows, but they share one scroller: pressing an arrow starts it
    // and releasing it stops it.
    for (const char* name : {"push_button_left_write_plan", "push_button_left_test_plan"}) {
        connect(child<QPushButton>(name), &QPushButton::pressed, walker, &Scroller::scroll_left);
        connect(child<QPushButton>(name), &QPushButton::released, walker, &Scroller::stop);
    }
    for (const char* name : {"push_button_right_write_plan", "push_button_right_test_plan"}) {
        connect(child<QPushButton>(name), &QPushButton::pressed, walker, &Scroller::scroll_right);
        connect(child<QPushButton>(name), &QPushButton::released, walker, &Scroller::stop);
    }

    // For buttons that need no member pointer: each is looked up once by name and joined to its
    // action.
    const auto on_click = [this](const char* name, auto action) {
        connect(child<QPushButton>(name), &QPushButton::clicked, this, action);
    };
    on_click("push_button_save_write_plan", [this] { save_test_plan_to_file(); });
    on_click("push_button_new_point_write_plan", [this] { create_pin_on_plan(false); });
    on_click("push_button_add_good_board_write_plan", [this] { add_good_board(); });
    // This button takes a screenshot, like push_button_save_image_, and does not write the plan
    // file.
    on_click("push_button_save_test_plan", [this] { make_screenshot(); });
}

void EmbeddedMainWindow::handle_button_sound_enable_toggle(bool checked) {
    set_enable_sound(checked);
}

void EmbeddedMainWindow::handle_tab_changed(int index) {
    switch_to_tab(index);
}

void EmbeddedMainWindow::_set_enable_sound(bool enable_sound) {
    // After an operator's toggle the button already has this state, and setChecked with an
    // unchanged value emits no toggled signal, so the handler is not entered again.
    push_button_sound_enable_->setChecked(enable_sound);
}

void EmbeddedMainWindow::_set_enable_sound_support(bool enable_sound_support) {
    push_button_sound_enable_->setEnabled(enable_sound_support);
}

void EmbeddedMainWindow::_set_reference_curve_state(appcore::CurveState state) {
    // Only FROZEN checks the button; any other state releases it.
    push_button_freeze_curve_a_->setChecked(state == appcore::CurveState::FROZEN);
}

void EmbeddedMainWindow::_set_test_curve_state(appcore::CurveState state) {
    push_button_freeze_curve_b_->setChecked(state == appcore::CurveState::FROZEN);
}

// An external freeze locks both buttons but not their marks: each is set again from its own
// channel's state, so a curve in the FROZEN state still shows as checked while its button is
// disabled.
void EmbeddedMainWindow::_set_external_freeze_state(appcore::CurveState state) {
    const bool normal = state == appcore::CurveState::NORMAL;
    push_button_freeze_curve_a_->setEnabled(normal);
    push_button_freeze_curve_a_->setChecked(reference_curve_state() == appcore::CurveState::FROZEN);
    push_button_freeze_curve_b_->setEnabled(normal);
    push_button_freeze_curve_b_->setChecked(test_curve_state() == appcore::CurveState::FROZEN);
}

// Allowing again enables the tabs but does not bring the pin numbers back; test_plan_ui_refresh
// writes them.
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

void EmbeddedMainWindow::test_plan_ui_refresh(const PinView& pin) {
    // The index counts from 0 and the label from 1, so index 0 of 12 pins gives the numbers 1 and
    // 12. Without a plan file both labels are empty.
    const QString number =
        pin.file_found ? QString::fromLatin1(PIN_NUMBER_FORMAT).arg(pin.index + 1).arg(pin.count)
                       : QString();
    zp_label_num_->setText(number);
    tp_label_num_->setText(number);
    enable_plan_buttons(pin);
}

// Runs the keyboard modally at the window's size and position and returns its final text
// unchanged, so the caller can tell an absent label from an empty one.
std::optional<QString> EmbeddedMainWindow::ask_board_label() {
    keyboard::KeyboardDialog keyboard(nullptr, std::nullopt, this);
    keyboard.vertical_layout()->insertWidget(
        0, new QLabel(QCoreApplication::translate("t", "Метка платы"), &keyboard));
    keyboard.resize(size());
    keyboard.move(pos());
    keyboard.exec_();
    return keyboard.final_text();
}

// The instrument has no file dialog: the operator is told where the screenshot went.
void EmbeddedMainWindow::_screenshot_saved(const QString& path) {
    // The path may be relative; the notice shows it in full with the platform's separators.
    notice_->show_text(QCoreApplication::translate("t", "Снимок экрана сохранён: %1")
                           .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

}  // namespace tarvel::app
