/*
 * Binds the desktop form to MainWindow in both directions. A widget's signal goes to a slot or
 * lambda, which calls an operation of MainWindow; the _set_ hooks write state back into the
 * widgets. Such a write can emit the widget's signal again, but Qt emits these signals only on a
 * real change, so writing the same value ends the round. The widget pointers are found by name
 * once the form is loaded, and the hooks must not run before that.
 */
#include "app/gui/pc/pc_main_window.h"

#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include "core/program_dir.h"
#include "forms/form_loader.h"
#include "viewer/viewer.h"

namespace tarvel::app {

// The name and the widget type must both agree with the form, so renaming a widget there means
// changing the string here.
template <typename T>
T* PcMainWindow::child(const char* name) const {
    return forms::required_child<T>(this, QString::fromLatin1(name));
}

// The order matters. The form comes first, because every lookup searches it, and the pointers are
// set before the initial state is pushed through the hooks that use them. The controls are
// connected after that, so the initial values do not set off the handlers. The push belongs here
// because virtual calls made in the base constructor do not reach this class's overrides.
PcMainWindow::PcMainWindow(FileManager* file_manager, QWidget* parent,
                           const MainWindowSettings& settings)
    : MainWindow(file_manager, parent, settings) {
    forms::load_form_onto(this, core::runtime_path(QStringLiteral("app/gui/pc/pcmainwindow.ui")));
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);

    install_viewer(new viewer::Viewer());
    fit_side_panel();

    check_box_freeze_curve_a_ = child<QCheckBox>("check_box_freeze_curve_a");
    check_box_freeze_curve_b_ = child<QCheckBox>("check_box_freeze_curve_b");
    check_box_sound_enable_ = child<QCheckBox>("check_box_sound_enable");
    group_box_sound_ = child<QGroupBox>("group_box_sound");
    group_box_debug_ = child<QGroupBox>("group_box_debug");
    label_fps_value_ = child<QLabel>("label_fps_value");
    line_edit_comment_pin_ = child<QLineEdit>("line_edit_comment_pin");
    push_button_save_image_ = child<QPushButton>("push_button_save_image");
    zp_label_num_ = child<QLabel>("zp_label_num");
    tp_label_num_ = child<QLabel>("tp_label_num");

    map_mode_buttons(QStringLiteral("radio_button_"));
    push_initial_state();
    connect_controls();
    refresh_main_area();
}

// Needs the viewer installed and the form loaded. The scroll bar's width is added to the content's
// minimum, so the bar does not cover the content when it appears.
void PcMainWindow::fit_side_panel() {
    ivc_viewer()->plot()->setMinimumWidth(MIN_PLOT_WIDTH);
    auto* side = child<QScrollArea>("side_scroll_area");
    side->setMinimumWidth(side->widget()->minimumSizeHint().width() +
                          side->verticalScrollBar()->sizeHint().width());
}

void PcMainWindow::push_initial_state() {
    _set_save_as_dialog(show_save_as_dialog());
    push_state_to_form();
}

void PcMainWindow::connect_controls() {
    connect_common_controls();
    connect(check_box_freeze_curve_a_, &QCheckBox::toggled, this,
            &PcMainWindow::handle_freeze_curve_a_toggle);
    connect(check_box_freeze_curve_b_, &QCheckBox::toggled, this,
            &PcMainWindow::handle_freeze_curve_b_toggle);
    connect(check_box_sound_enable_, &QCheckBox::stateChanged, this,
            &PcMainWindow::handle_check_box_sound_enable_changed);
    connect(line_edit_comment_pin_, &QLineEdit::textChanged, this, &PcMainWindow::set_text_comment);
    connect(push_button_save_image_, &QPushButton::clicked, this, &PcMainWindow::make_screenshot);
    connect(tab_widget, &QTabWidget::currentChanged, this, &PcMainWindow::handle_tab_changed);

    // Finds the button at connection time, so a wrong name shows up when the window is built and
    // not at the first click. The actions take no argument, so the signal's checked flag is
    // dropped.
    const auto on_click = [this](const char* name, auto action) {
        connect(child<QPushButton>(name), &QPushButton::clicked, this, action);
    };
    on_click("push_button_left_write_plan", [this] { refresh_test_plan_pin(-1); });
    on_click("push_button_right_write_plan", [this] { refresh_test_plan_pin(1); });
    on_click("push_button_save_write_plan", [this] { save_test_plan_to_file(); });
    on_click("push_button_new_point_write_plan", [this] { create_pin_on_plan(false); });
    on_click("push_button_save_new_file_write_plan", [this] { save_test_plan_to_file(true); });
    on_click("push_button_open_file_write_plan", [this] { open_test_plan_from_file(); });
    on_click("push_button_left_test_plan", [this] { refresh_test_plan_pin(-1); });
    on_click("push_button_right_test_plan", [this] { refresh_test_plan_pin(1); });
    on_click("push_button_save_test_plan", [this] { make_screenshot(); });
}

// A partially checked box would count as on.
void PcMainWindow::handle_check_box_sound_enable_changed(int state) {
    set_enable_sound(state != Qt::Unchecked);
}

void PcMainWindow::handle_tab_changed(int index) {
    // The comment belongs to the plan tabs: leaving for the others forgets it.
    if (tab_at_index(index).has_value() && is_compare_tab(*tab_at_index(index))) {
        line_edit_comment_pin_->clear();
    }
    switch_to_tab(index);
}

void PcMainWindow::set_text_comment() {
    set_comment_pin(line_edit_comment_pin_->text());
}

void PcMainWindow::_set_debug(bool debug) {
    group_box_debug_->setVisible(debug);
}

void PcMainWindow::_set_fps(double fps) {
    label_fps_value_->setText(QString::number(fps, 'f', 1));
}

void PcMainWindow::_set_enable_sound(bool enable_sound) {
    check_box_sound_enable_->setChecked(enable_sound);
}

void PcMainWindow::_set_enable_sound_support(bool enable_sound_support) {
    group_box_sound_->setEnabled(enable_sound_support);
}

// A change made here emits toggled as a click would, so the freeze handler runs for it as well.
void PcMainWindow::_set_reference_curve_state(appcore::CurveState state) {
    check_box_freeze_curve_a_->setChecked(state == appcore::CurveState::FROZEN);
}

void PcMainWindow::_set_test_curve_state(appcore::CurveState state) {
    check_box_freeze_curve_b_->setChecked(state == appcore::CurveState::FROZEN);
}

// Any external state but NORMAL locks both boxes. Their checks come from the window's own curve
// states and not from the argument, so they show what is really frozen for each curve.
void PcMainWindow::_set_external_freeze_state(appcore::CurveState state) {
    const bool normal = state == appcore::CurveState::NORMAL;
    check_box_freeze_curve_a_->setEnabled(normal);
    check_box_freeze_curve_b_->setEnabled(normal);
    check_box_freeze_curve_a_->setChecked(reference_curve_state() == appcore::CurveState::FROZEN);
    check_box_freeze_curve_b_->setChecked(test_curve_state() == appcore::CurveState::FROZEN);
}

void PcMainWindow::_set_screenshots_allowed(bool allowed) {
    push_button_save_image_->setEnabled(allowed);
}

// An absent comment empties the field. If the text changes, set_text_comment hands the new text
// back to the window.
void PcMainWindow::_set_comment(const std::optional<QString>& comment) {
    line_edit_comment_pin_->setText(comment.value_or(QString()));
}

// The number of pins is not shown in this window.
void PcMainWindow::test_plan_ui_refresh(const PinView& pin) {
    // The index counts from zero, so pin 0 is shown as 1. Without a plan file both labels are
    // blank, not 1.
    const QString number = pin.file_found ? QString::number(pin.index + 1) : QString();
    zp_label_num_->setText(number);
    tp_label_num_->setText(number);
    enable_plan_buttons(pin);
}

// These two buttons are not kept as members, so they are looked up by name at each call. Plain
// saving of the plan stays available whatever the flag says.
void PcMainWindow::_set_save_as_dialog(bool save_as_dialog) {
    child<QPushButton>("push_button_open_file_write_plan")->setEnabled(save_as_dialog);
    child<QPushButton>("push_button_save_new_file_write_plan")->setEnabled(save_as_dialog);
}

}  // namespace tarvel::app
