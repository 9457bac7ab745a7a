/*
 * Keeps the measuring state shared by the window variants and shows it on their form: modes,
 * freeze, score, sound, device status. Most setters follow one pattern: store the value, call the
 * variant's display hook, then emit the change signal. A measured pair enters through
 * set_curves(), which remembers it, releases a save waiting for it, drops it if the modes have
 * just changed, and otherwise draws, scores and sounds it. What covers the plot is decided in one
 * place, refresh_main_area(), which has to be called after a change to the device flags, the
 * waiting save, the pedal notice or the pin status. The widget pointers are null until bind_form()
 * has run on a loaded form, so the methods that draw must come after it.
 */
#include "app/gui/main_window.h"

#include <qwt_plot_canvas.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QTabWidget>

#include "app/filemanager/file_manager.h"
#include "appcore/compare_ivc.h"
#include "appcore/plot_scale.h"
#include "core/errors.h"
#include "core/filemanager/own_files_dir.h"
#include "core/log.h"
#include "core/program_dir.h"
#include "forms/form_loader.h"
#include "viewer/plot_curve.h"
#include "viewer/viewer.h"

namespace tarvel::app {

namespace {

// Looks the text up under the fixed translation context "t"; a text without a translation there
// comes back as written, so the Russian source strings are also the fallback.
QString t(const char* text) {
    return QCoreApplication::translate("t", text);
}

// An absent curve stays absent, so that handing the result to a plot curve takes the old line away
// instead of leaving it on screen.
std::optional<viewer::Curve> plot_curve_of(const std::optional<core::IVCurve>& curve) {
    if (!curve) {
        return std::nullopt;
    }
    return viewer::Curve(*curve);
}

// The path is asked of the file manager at each call, not copied once, so the session sees the
// path of that moment. The callbacks hold the bare pointer: the file manager must outlive the
// session that receives these places.
PlanPlaces plan_places(FileManager* file_manager, bool save_as_dialog) {
    PlanPlaces places;
    places.reference_path = [file_manager] { return file_manager->get_reference_path(); };
    places.remember_path = [file_manager](const std::optional<QString>& path) {
        file_manager->set_last_reference_path(path);
    };
    places.save_as_dialog = save_as_dialog;
    places.default_dir = QDir(core::own_files_dir()).filePath(QStringLiteral("Reference"));
    return places;
}

QFont waiting_font() {
    QFont font = QApplication::font();
    font.setPointSize(16);
    return font;
}

// Divides by 1000.0, not 1000, to keep the fraction: 1500 ms gives 1.5 s. It follows the system
// clock, so it can jump when the clock is set.
double wall_clock_seconds() {
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

}  // namespace

// Members are initialised in the order of the header, and session_ is built from
// show_save_as_dialog_, which therefore has to stay declared before it. No widget of the form
// exists yet, so nothing here may touch one outside a callback that runs later.
MainWindow::MainWindow(FileManager* file_manager, QWidget* parent,
                       const MainWindowSettings& settings)
    : QMainWindow(parent),
      current_(settings.current, settings.current_enabled, appcore::ALL_CURRENTS),
      frequency_(settings.frequency, settings.frequency_enabled, appcore::ALL_FREQUENCIES),
      voltage_(settings.voltage, settings.voltage_enabled, appcore::ALL_VOLTAGES),
      debug_(settings.debug),
      enable_score_(settings.enable_score),
      enable_sound_(settings.enable_sound),
      enable_sound_support_(settings.enable_sound_support),
      score_threshold_(settings.score_threshold),
      screenshots_allowed_(settings.screenshots_allowed),
      file_manager_(file_manager),
      show_save_as_dialog_(settings.screenshots_show_save_as_dialog),
      session_(plan_places(file_manager, show_save_as_dialog_)),
      scroller_([this](int step) { refresh_test_plan_pin(step); }) {
    // Every tab starts out remembering the modes of the settings, so a tab entered for the first
    // time has modes to return to.
    for (const TabName tab : {TabName::COMPARE_TAB, TabName::SETTING_TAB, TabName::TEST_PLAN_TAB,
                              TabName::WRITE_PLAN_TAB}) {
        tab_modes_[tab] = {current(), frequency(), voltage()};
    }
    connect(&session_, &PlanSession::plan_name_changed, this, &MainWindow::update_plan_name);
    connect(&session_, &PlanSession::write_failed, this, &MainWindow::report_save_failure);
    connect(&session_, &PlanSession::pin_left, this, &MainWindow::keep_shown_pair);
    // The notice about a refused pedal press lasts as long as the write that caused it. The main
    // area is refreshed only if the notice was up.
    connect(&session_, &PlanSession::busy_changed, this, [this](bool busy) {
        if (!busy && pedal_refused_) {
            pedal_refused_ = false;
            refresh_main_area();
        }
    });
    session_.remove_unfinished_saves();
    // Single shot: one start moves on by one pin after 500 ms, and does not go on walking the
    // plan.
    next_pin_timer_.setSingleShot(true);
    next_pin_timer_.setInterval(DELAY_TO_GO_TO_NEXT_PIN_MS);
    connect(&next_pin_timer_, &QTimer::timeout, this, [this] { refresh_test_plan_pin(1); });
    connect(this, &MainWindow::tab_changed, this, &MainWindow::handle_tab_change);
    register_sounds();
    connect(&player_, &sound::WavPlayer::playback_failed, this,
            &MainWindow::switch_sound_support_off);
    if (!enable_score_) {
        // Without scoring the label shows no number, not a green 0 %.
        score_ = Score::none();
    }

    // The places are filled by set_devices_correct(): %1 the library name, %2 its version, %3 the
    // firmware, %4 the compatible firmwares. Translated pieces are joined around the untranslated
    // places, so a translation cannot lose one of them.
    version_error_template_ =
        t("Версия библиотеки ") + QStringLiteral("%1: %2\n") + t("\nВерсия прошивки: ") +
        QStringLiteral("%3\n\n") + t("Эта версия библиотеки не подходит для данной прошивки.") +
        QStringLiteral("\n") + t("Версии прошивок, которые совместимы с данной библиотекой: ") +
        QStringLiteral("%4\n") + t("За помощью обращайтесь в техническую поддержку") +
        QStringLiteral("\n") + t("ОСТРЕЛ по email адресу ") + QStringLiteral(TARVEL_SUPPORT_EMAIL);
}

MainWindow::~MainWindow() = default;

// The score sounds are registered under their bare number, so the name "3" plays 3.wav. The files
// 1.wav up to SOUNDS_FOR_SCORES.wav must all be present, since a missing one makes the constructor
// raise.
void MainWindow::register_sounds() {
    const QString dir = core::runtime_path(QStringLiteral("app/audio"));
    player_.add_sound(dir + QStringLiteral("/compare.wav"), QStringLiteral("compare"));
    player_.add_sound(dir + QStringLiteral("/test.wav"), QStringLiteral("test"));
    for (int i = 1; i <= SOUNDS_FOR_SCORES; ++i) {
        player_.add_sound(dir + QStringLiteral("/%1.wav").arg(i), QString::number(i));
    }
}

// The form must be loaded before this call. bind_form() has to precede the two _update methods,
// which already use viewer_ and label_dev_not_correct_. The layout makes the viewer a child of the
// form, which then owns it.
void MainWindow::install_viewer(viewer::Viewer* viewer) {
    viewer::PlotCurve* reference = viewer->plot()->add_curve();
    viewer::PlotCurve* test = viewer->plot()->add_curve();
    test->set_curve_params(TEST_CURVE_COLOR);
    bind_form(viewer, reference, test);
    stale_curves_.attach(viewer->plot(), reference, test);
    // The starting frequency comes from the settings without passing through set_frequency(), so
    // stale_curves_ has to be told it here.
    stale_curves_.set_frequency(frequency());
    _update_ivc_viewer();
    _update_labels_stylesheets();
    forms::required_child<QFrame>(this, QStringLiteral("main_frame"))->layout()->addWidget(viewer);
}

// Calls the hooks directly and not the setters, so the window's own change signals are not emitted
// for values that have not changed. Needs bind_form() first, because _set_score() writes to the
// score label.
void MainWindow::push_state_to_form() {
    _set_score(score());
    _set_comment(QString());
    _set_enable_sound_support(enable_sound_support());
    _set_enable_sound(enable_sound());
    set_frequency_checked(frequency());
    set_frequency_buttons_enabled(frequency_enabled());
    set_voltage_checked(voltage());
    set_voltage_buttons_enabled(voltage_enabled());
    set_current_checked(current());
    set_current_buttons_enabled(current_enabled());
    _set_reference_curve_state(reference_curve_state());
    _set_test_curve_state(test_curve_state());
    _set_external_freeze_state(external_freeze_state());
    _set_screenshots_allowed(screenshots_allowed());
    _set_debug(debug());
    _set_fps(fps());
    test_plan_ui_refresh(PinView::none());
}

// The prefix lets each form name its buttons in its own way: with "button_" the first one looked
// up is "button_current_250ua". Has to run before connect_common_controls(), which connects the
// buttons mapped here.
void MainWindow::map_mode_buttons(const QString& prefix) {
    const auto button = [this, &prefix](const char* name) {
        return forms::required_child<QAbstractButton>(this, prefix + QLatin1String(name));
    };
    current_.buttons = {
        {appcore::Current::CURRENT_250UA, button("current_250ua")},
        {appcore::Current::CURRENT_2_5MA, button("current_2_5ma")},
        {appcore::Current::CURRENT_25MA, button("current_25ma")},
    };
    frequency_.buttons = {
        {appcore::Frequency::FREQUENCY_1HZ, button("frequency_1hz")},
        {appcore::Frequency::FREQUENCY_10HZ, button("frequency_10hz")},
        {appcore::Frequency::FREQUENCY_100HZ, button("frequency_100hz")},
        {appcore::Frequency::FREQUENCY_1KHZ, button("frequency_1khz")},
        {appcore::Frequency::FREQUENCY_10KHZ, button("frequency_10khz")},
        {appcore::Frequency::FREQUENCY_100KHZ, button("frequency_100khz")},
    };
    voltage_.buttons = {
        {appcore::Voltage::VOLTAGE_1_2V, button("voltage_1_2v")},
        {appcore::Voltage::VOLTAGE_3_3V, button("voltage_3_3v")},
        {appcore::Voltage::VOLTAGE_5V, button("voltage_5v")},
        {appcore::Voltage::VOLTAGE_12V, button("voltage_12v")},
    };
}

void MainWindow::connect_common_controls() {
    current_.connect_toggles(this, [this](appcore::Current mode, bool checked) {
        handle_button_current_toggle(mode, checked);
    });
    frequency_.connect_toggles(this, [this](appcore::Frequency mode, bool checked) {
        handle_button_frequency_toggle(mode, checked);
    });
    voltage_.connect_toggles(this, [this](appcore::Voltage mode, bool checked) {
        handle_button_voltage_toggle(mode, checked);
    });
    // The actions are wrapped in lambdas that take no argument, so the `checked` flag of clicked()
    // is dropped. Connected directly, that flag would arrive as the `add` argument of the
    // threshold step.
    const auto on_click = [this](const char* name, auto action) {
        connect(forms::required_child<QAbstractButton>(this, QString::fromLatin1(name)),
                &QAbstractButton::clicked, this, action);
    };
    on_click("push_button_force_start", [this] { start_ravo_force(); });
    on_click("push_button_calibrate", [this] { calibrate(); });
    on_click("push_button_score_threshold_minus",
             [this] { increase_or_decrease_score_threshold(false); });
    on_click("push_button_score_threshold_plus",
             [this] { increase_or_decrease_score_threshold(true); });
    on_click("push_button_new_board_test_plan", [this] { new_board(); });
    on_click("push_button_finish_test_plan", [this] { finish_board_test(); });
}

// An index that stands for no tab is ignored and the current tab stays as it is.
void MainWindow::switch_to_tab(int index) {
    const std::optional<TabName> tab = tab_at_index(index);
    if (!tab) {
        return;
    }
    switch (*tab) {
        case TabName::COMPARE_TAB:
            switch_compare_tab();
            break;
        case TabName::WRITE_PLAN_TAB:
            switch_write_plan_tab();
            break;
        case TabName::TEST_PLAN_TAB:
            switch_test_plan_tab();
            break;
        case TabName::SETTING_TAB:
            switch_settings_tab();
            break;
    }
}

// Sets the buttons of both plan tabs together, so the hidden tab is already right when it is
// opened. On a first pin with a plan loaded (file_found true, left false, right true) the left
// arrows go off while the right arrows and the save buttons stay on; without a file everything
// here is off.
void MainWindow::enable_plan_buttons(const PinView& pin) {
    const auto button = [this](const char* name) {
        return forms::required_child<QAbstractButton>(this, QString::fromLatin1(name));
    };
    for (const char* name : {"push_button_left_write_plan", "push_button_left_test_plan"}) {
        button(name)->setEnabled(pin.file_found && pin.left);
    }
    for (const char* name : {"push_button_right_write_plan", "push_button_right_test_plan"}) {
        button(name)->setEnabled(pin.file_found && pin.right);
    }
    for (const char* name :
         {"push_button_save_write_plan", "push_button_new_point_write_plan",
          "push_button_add_good_board_write_plan", "push_button_save_test_plan"}) {
        button(name)->setEnabled(pin.file_found);
    }
}

// The window keeps plain pointers to the viewer and its curves and does not delete them here.
// Until this has run the pointers are null, and refresh_main_area(), _set_curves() and
// _set_score() use them without a check.
void MainWindow::bind_form(viewer::Viewer* viewer, viewer::PlotCurve* reference_curve_plot,
                           viewer::PlotCurve* test_curve_plot) {
    viewer_ = viewer;
    reference_curve_plot_ = reference_curve_plot;
    test_curve_plot_ = test_curve_plot;
    label_score_ = forms::required_child<QLabel>(this, QStringLiteral("label_score"));
    label_device_status_ =
        forms::required_child<QLabel>(this, QStringLiteral("label_DeviceStatus"));
    label_file_not_found_ =
        forms::required_child<QLabel>(this, QStringLiteral("label_FileNotFound"));
    version_error_group_box_ =
        forms::required_child<QGroupBox>(this, QStringLiteral("version_error_group_box"));
    label_dev_not_correct_ =
        forms::required_child<QLabel>(this, QStringLiteral("label_DevNotCorrect"));
    threshold_minus_ = forms::required_child<QPushButton>(
        this, QStringLiteral("push_button_score_threshold_minus"));
    threshold_plus_ = forms::required_child<QPushButton>(
        this, QStringLiteral("push_button_score_threshold_plus"));
    label_threshold_value_ =
        forms::required_child<QLabel>(this, QStringLiteral("label_score_threshold_value"));
    label_plan_name_write_plan_ =
        forms::required_child<QLabel>(this, QStringLiteral("label_plan_name_write_plan"));
    label_plan_name_test_plan_ =
        forms::required_child<QLabel>(this, QStringLiteral("label_plan_name_test_plan"));
    label_learnt_samples_ =
        forms::required_child<QLabel>(this, QStringLiteral("label_learnt_samples_write_plan"));
    label_results_waiting_ =
        forms::required_child<QLabel>(this, QStringLiteral("label_results_waiting"));
    // Hidden from the start, so the text the form was designed with does not show before there are
    // results to tell of.
    label_results_waiting_->hide();
    tab_widget = forms::required_child<QTabWidget>(this, QStringLiteral("tab_widget"));
}

// Modes

void MainWindow::start_skip() {
    // Pairs already on their way may have been measured under the old modes, so set_curves() drops
    // the next two. Resetting the count makes a second mode change during the skip start again
    // from two.
    skip_ = true;
    skip_count_ = 0;
}

void MainWindow::set_current(appcore::Current current) {
    start_skip();
    current_.select(current);
    Q_EMIT current_changed(current);
}

// Besides the skip that every mode change starts, stale_curves_ learns the new frequency, against
// which it can set the frequency of each arriving pair.
void MainWindow::set_frequency(appcore::Frequency frequency) {
    start_skip();
    frequency_.select(frequency);
    stale_curves_.set_frequency(frequency);
    Q_EMIT frequency_changed(frequency);
}

void MainWindow::set_voltage(appcore::Voltage voltage) {
    start_skip();
    voltage_.select(voltage);
    Q_EMIT voltage_changed(voltage);
}

// Emits the set now held by the parameter and not the argument: the argument may be absent, while
// the signal carries a plain set.
void MainWindow::set_current_enabled(const std::optional<std::set<appcore::Current>>& enabled) {
    current_.set_enabled(enabled);
    Q_EMIT current_enabled_changed(current_.enabled);
}

void MainWindow::set_frequency_enabled(const std::optional<std::set<appcore::Frequency>>& enabled) {
    frequency_.set_enabled(enabled);
    Q_EMIT frequency_enabled_changed(frequency_.enabled);
}

void MainWindow::set_voltage_enabled(const std::optional<std::set<appcore::Voltage>>& enabled) {
    voltage_.set_enabled(enabled);
    Q_EMIT voltage_enabled_changed(voltage_.enabled);
}

void MainWindow::set_current_checked(appcore::Current current) {
    current_.check(current);
}
void MainWindow::set_frequency_checked(appcore::Frequency frequency) {
    frequency_.check(frequency);
}
void MainWindow::set_voltage_checked(appcore::Voltage voltage) {
    voltage_.check(voltage);
}

void MainWindow::set_current_buttons_enabled(const std::set<appcore::Current>& enabled) {
    current_.enable_buttons(enabled);
}
void MainWindow::set_frequency_buttons_enabled(const std::set<appcore::Frequency>& enabled) {
    frequency_.enable_buttons(enabled);
}
void MainWindow::set_voltage_buttons_enabled(const std::set<appcore::Voltage>& enabled) {
    voltage_.enable_buttons(enabled);
}

// Moving from one mode to another toggles two buttons, one off and one on. Acting on the one going
// off would set the mode being left.
void MainWindow::handle_button_current_toggle(appcore::Current current, bool checked) {
    if (checked) {
        set_current(current);
    }
}
void MainWindow::handle_button_frequency_toggle(appcore::Frequency frequency, bool checked) {
    if (checked) {
        set_frequency(frequency);
    }
}
void MainWindow::handle_button_voltage_toggle(appcore::Voltage voltage, bool checked) {
    if (checked) {
        set_voltage(voltage);
    }
}

// Switches

void MainWindow::set_debug(bool debug) {
    debug_ = debug;
    _set_debug(debug);
    Q_EMIT debug_changed(debug);
}

// With `notify_derived` false the form's sound switch keeps its look while the sound is off for a
// moment, as WithoutSound needs. The signal goes out in either case.
void MainWindow::set_enable_sound(bool enable_sound, bool notify_derived) {
    enable_sound_ = enable_sound;
    if (notify_derived) {
        _set_enable_sound(enable_sound);
    }
    Q_EMIT enable_sound_changed(enable_sound);
}

void MainWindow::set_enable_sound_support(bool enable_sound_support) {
    enable_sound_support_ = enable_sound_support;
    _set_enable_sound_support(enable_sound_support);
    Q_EMIT enable_sound_support_changed(enable_sound_support);
}

void MainWindow::set_fps(double fps) {
    fps_ = fps;
    _set_fps(fps);
    Q_EMIT fps_changed(fps);
}

// Stores the value as given, without limiting it to 0..1, and emits no signal;
// refresh_threshold_controls() does the limiting for the buttons.
void MainWindow::set_score_threshold(double score_threshold) {
    score_threshold_ = score_threshold;
    _set_score_threshold(score_threshold);
}

void MainWindow::set_screenshots_allowed(bool allowed) {
    screenshots_allowed_ = allowed;
    _set_screenshots_allowed(allowed);
    Q_EMIT screenshots_allowed_changed(allowed);
}

// Curve states

void MainWindow::set_reference_curve_state(appcore::CurveState state) {
    // While the external freeze holds, a change of a single curve is dropped without a hook call
    // or a signal. Let through, it would thaw one curve in the middle of the freeze and then be
    // overwritten by the backup when the freeze ends.
    if (external_freeze_state_ != appcore::CurveState::NORMAL) {
        return;
    }
    reference_curve_state_ = state;
    _set_reference_curve_state(state);
    Q_EMIT reference_curve_state_changed(state);
}

void MainWindow::set_test_curve_state(appcore::CurveState state) {
    if (external_freeze_state_ != appcore::CurveState::NORMAL) {
        return;
    }
    test_curve_state_ = state;
    _set_test_curve_state(state);
    Q_EMIT test_curve_state_changed(state);
}

// Curve A of the form is the reference curve, curve B the test curve.
void MainWindow::handle_freeze_curve_a_toggle(bool checked) {
    set_reference_curve_state(checked ? appcore::CurveState::FROZEN : appcore::CurveState::NORMAL);
}

void MainWindow::handle_freeze_curve_b_toggle(bool checked) {
    set_test_curve_state(checked ? appcore::CurveState::FROZEN : appcore::CurveState::NORMAL);
}

// Freezes both curves and later puts back what the operator had set: with the reference live and
// the test frozen, both are frozen for the while, then the reference alone is live again. The
// early return for an unchanged state matters: a repeated freeze would back up the forced FROZEN
// states and lose the operator's. Only the external hook and signal fire, not those of the single
// curves.
void MainWindow::set_external_freeze_state(appcore::CurveState state) {
    if (state == external_freeze_state_) {
        return;
    }
    external_freeze_state_ = state;
    if (state == appcore::CurveState::NORMAL) {
        reference_curve_state_ = reference_state_backup_;
        test_curve_state_ = test_state_backup_;
    } else {
        reference_state_backup_ = reference_curve_state_;
        test_state_backup_ = test_curve_state_;
        reference_curve_state_ = appcore::CurveState::FROZEN;
        test_curve_state_ = appcore::CurveState::FROZEN;
    }
    _set_external_freeze_state(state);
    Q_EMIT external_freeze_state_changed(state);
}

// Curves and score

void MainWindow::set_curves(const std::optional<core::IVCurve>& reference_curve,
                            const std::optional<core::IVCurve>& test_curve,
                            appcore::Frequency frequency, appcore::Voltage voltage,
                            appcore::Current current) {
    // The pair and its modes are remembered before any early return, so a save can use a pair that
    // is never drawn.
    pair_delivered_ = true;
    stale_curves_.pair_arrived(frequency);
    last_reference_curve_ = reference_curve;
    last_test_curve_ = test_curve;
    last_pair_modes_ = Modes{current, frequency, voltage};
    // The save is taken out of the member before anything else runs: refresh_main_area() then no
    // longer shows the waiting text, and save_or_wait() is free to store a new wait if the modes
    // have changed by the time the session is idle. The lambda holds its own copy, as the local is
    // gone by then.
    if (waiting_save_ && last_pair_has_window_modes()) {
        const WaitingSave save = std::move(*waiting_save_);
        waiting_save_.reset();
        refresh_main_area();
        // Behind any write started while the save waited.
        session_.when_idle([this, save] { save_or_wait(save); });
    }
    // The override replaces the delivered test curve for drawing and scoring only;
    // last_test_curve_ keeps the delivered one.
    const std::optional<core::IVCurve>& shown_test =
        test_curve_override_ ? test_curve_override_ : test_curve;
    // After a mode change the first pair makes the count 1 and is dropped, the second makes it 2
    // and ends the skip but is dropped as well, and the third is the first one shown.
    if (skip_) {
        if (++skip_count_ >= 2) {
            skip_ = false;
            skip_count_ = 0;
        }
        return;
    }
    _set_curves(reference_curve, shown_test, voltage, current);
    if (!enable_score_) {
        return;
    }
    // Without a plan file, or with a pin that cannot be shown, there is nothing to compare with:
    // the label shows no score and no sound is played.
    if (is_plan_tab(tab_) && (session_.file_not_found() || !pin_status_.isEmpty())) {
        _set_score(Score::none());
        return;
    }
    // The order matters: the spread can only fail a score that score_pair() has just set, and the
    // sound and the label must see the final verdict. In the test tab the live curve is the one
    // delivered as `reference_curve`.
    score_pair(reference_curve, shown_test, voltage, current);
    if (tab_ == TabName::TEST_PLAN_TAB) {
        judge_by_shown_spread(reference_curve);
    }
    if (score_.has_value()) {
        play_match_sound(score_);
    }
    _set_score(score_);
}

void MainWindow::judge_by_shown_spread(const std::optional<core::IVCurve>& live_curve) {
    // Without a learnt spread, a live curve or a computed score, the result of the plain
    // comparison stands.
    if (!shown_spread_ || !live_curve || !score_.has_value()) {
        return;
    }
    const appcore::report::SpreadJudgement judgement =
        appcore::report::judge_by_spread(shown_spread_->spread, shown_spread_->reference,
                                         appcore::report::finite_points(*live_curve));
    // Can only turn a score into a failure, never into a pass. The reason is kept for the tooltip;
    // it need not be cleared on a good curve, because _set_score() reads it only for a score
    // outside the spread.
    if (!judgement.within) {
        score_ = Score::outside_spread(*score_);
        spread_reason_ = judgement.text;
    }
}

void MainWindow::score_pair(const std::optional<core::IVCurve>& reference_curve,
                            const std::optional<core::IVCurve>& test_curve,
                            appcore::Voltage voltage, appcore::Current current) {
    try {
        score_ = Score::of(appcore::compare_ivc(reference_curve, test_curve, voltage, current));
    } catch (const std::exception& error) {
        // Outside the plan tabs a missing curve is an ordinary state, so it gives an empty score
        // and no log line. In a plan tab, or with both curves present, the failure means the
        // comparison itself did not work, and it is shown and logged as such.
        if (!is_plan_tab(tab_) && (!reference_curve || !test_curve)) {
            score_ = Score::none();
        } else {
            score_ = Score::not_compared();
            TARVEL_LOG_WARNING(QStringLiteral("Curves cannot be compared: %1")
                                   .arg(QString::fromStdString(error.what())));
        }
    }
}

void MainWindow::_set_curves(const std::optional<core::IVCurve>& reference_curve,
                             const std::optional<core::IVCurve>& test_curve,
                             appcore::Voltage voltage, appcore::Current current) {
    // A frozen curve keeps the line it had. With both frozen the scale is left alone too, so the
    // axes still fit the lines on screen; with one frozen they follow the modes of the live one.
    // Freezing stops the drawing only: set_curves() goes on scoring the delivered pairs.
    const bool reference_live = reference_curve_state_ == appcore::CurveState::NORMAL;
    const bool test_live = test_curve_state_ == appcore::CurveState::NORMAL;
    if (!reference_live && !test_live) {
        return;
    }
    if (reference_live) {
        reference_curve_plot_->set_curve(plot_curve_of(reference_curve));
    }
    if (test_live) {
        test_curve_plot_->set_curve(plot_curve_of(test_curve));
    }
    viewer::IvcViewer* plot = viewer_->plot();
    // The lookups have no fallback, so a new mode needs entries in these tables. The scale is
    // keyed by the pair of modes: four voltages and three currents make 12 entries.
    plot->set_min_borders(appcore::VOLTAGE_TO_MIN_BORDER.at(voltage),
                          appcore::CURRENT_TO_MIN_BORDER.at(current));
    const appcore::PlotHalfWidths scale = appcore::ADJUST_SCALE_TABLE.at({voltage, current});
    plot->set_scale(scale.voltage, scale.current);
}

// Changes the label only and leaves score_ alone, so callers can blank the display with
// Score::none() without losing the last computed score.
void MainWindow::_set_score(const Score& score) {
    // Why the spread failed a curve, for the desktop's pointer.
    const QString why = score.is_outside_spread() ? spread_reason_ : QString();
    if (label_score_->toolTip() != why) {
        label_score_->setToolTip(why);
    }
    // Laid out again only when the text changes: most pairs keep the shown percentage.
    QString text = score_text(score, score_threshold_);
    if (text == shown_score_text_) {
        return;
    }
    // `text` is moved from here, so the label is set from the member.
    shown_score_text_ = std::move(text);
    label_score_->setText(shown_score_text_);
}

// Needs both switches: support says that sounds can be played at all, the other is the operator's
// choice. match_sound_ decides from the score, the threshold, the tab's sound mode and the time
// whether anything sounds now.
void MainWindow::play_match_sound(const Score& score) {
    if (!enable_sound_support_ || !enable_sound_) {
        return;
    }
    const std::optional<QString> sound =
        match_sound_.on_score(score, score_threshold_, get_sound_mode(), wall_clock_seconds());
    if (sound) {
        play_ignoring_refusal(*sound);
    }
}

// Both errors end here, so that set_curves() still gets to showing the score.
void MainWindow::play_ignoring_refusal(const QString& sound_name) {
    try {
        play_sound(sound_name);
    } catch (const RuntimeError&) {
        // The system refuses a sound while another one plays; the next pair sounds again.
    } catch (const OSError& error) {
        switch_sound_support_off(QString::fromStdString(error.message()));
    }
}

// Reached from the player's failure signal as well as from a caught error; the early return keeps
// the second report from logging again. If a WithoutSound ending later restores the operator's
// switch, support stays off, and that alone keeps play_match_sound() silent.
void MainWindow::switch_sound_support_off(const QString& reason) {
    if (!enable_sound_support_) {
        return;
    }
    TARVEL_LOG_WARNING(
        QStringLiteral("Sounds cannot be played, sound is switched off: %1").arg(reason));
    set_enable_sound_support(false);
    set_enable_sound(false);
}

void MainWindow::play_sound(const QString& sound_name) {
    player_.play(sound_name);
}

void MainWindow::increase_or_decrease_score_threshold(bool add) {
    set_score_threshold(score_threshold_step(score_threshold_, add));
    refresh_threshold_controls();
}

void MainWindow::refresh_threshold_controls() {
    // The clamped value serves only to switch the buttons: at 0.0 the minus goes off, at 1.0 the
    // plus, and an out-of-range threshold counts as the nearer end. The label is computed from the
    // threshold itself and shows 0% when no percentage can be given.
    const double clamped = std::clamp(score_threshold_, 0.0, 1.0);
    threshold_minus_->setEnabled(clamped > 0.0);
    threshold_plus_->setEnabled(clamped < 1.0);
    label_threshold_value_->setText(
        QString::number(appcore::score_percent(score_threshold_).value_or(0)) +
        QStringLiteral("%"));
}

// Devices and the main area

void MainWindow::set_devices_ready(bool connected) {
    devices_connected_ = connected;
    refresh_main_area();
    // Only a loss of the devices blanks the score; after a reconnection the next scored pair fills
    // the label again.
    if (!connected) {
        _set_score(Score::none());
    }
}

// Mind the sense of the first argument: true means the devices do not fit. The text is written in
// both cases, since refresh_main_area() decides whether the box is seen. The four values go in by
// one arg() call, so a "%1" inside a name is not taken for a place to fill.
void MainWindow::set_devices_correct(bool not_correct, const QString& name, const QString& version,
                                     const QString& firmware,
                                     const QStringList& compatible_firmwares) {
    devices_not_correct_ = not_correct;
    label_dev_not_correct_->setText(version_error_template_.arg(
        name, version, firmware, compatible_firmwares.join(QStringLiteral("\n"))));
    refresh_main_area();
    if (not_correct) {
        _set_score(Score::none());
    }
}

// Exactly one area is chosen for the given flags, so the four widgets compare against the same
// value and no two of them show together. The text over the plot is set only when it differs from
// the one already there.
void MainWindow::refresh_main_area() {
    const MainArea area =
        main_area_of(devices_not_correct_, devices_connected_, session_.file_not_found());
    version_error_group_box_->setVisible(area == MainArea::VERSION_ERROR);
    label_device_status_->setVisible(area == MainArea::DEVICE_STATUS);
    label_file_not_found_->setVisible(area == MainArea::FILE_NOT_FOUND);
    viewer_->setVisible(area == MainArea::PLOT);
    viewer::IvcViewer* plot = viewer_->plot();
    const QString status = plot_status();
    if (status.isEmpty()) {
        plot->clear_center_text();
    } else if (plot->center_text() != status) {
        if (waiting_save_ || pedal_refused_) {
            // A passing state, told in a quieter voice than a pin's fault.
            plot->set_center_text(status, waiting_font(), QColor(Qt::darkGray));
        } else {
            plot->set_center_text(status);
        }
    }
}

// The order is a priority: a waiting save hides the pedal notice, and both hide a pin's fault.
// pin_status_ counts only in the plan tabs, since it may still be set when the operator goes to
// another tab. refresh_main_area() picks the quiet style by the same two conditions, so a new
// passing state has to be added there too.
QString MainWindow::plot_status() const {
    if (waiting_save_) {
        return t("Ожидание кривой в выбранном режиме…");
    }
    if (pedal_refused_) {
        return t("Нажатие педали не принято: идёт запись плана");
    }
    return is_plan_tab(tab_) ? pin_status_ : QString();
}

void MainWindow::_update_ivc_viewer() {
    viewer::IvcViewer* plot = viewer_->plot();
    plot->disable_context_menu();
    plot->set_x_axis_title(t("Напряжение (В)"));
    plot->set_y_axis_title(t("Ток (мА)"));
}

void MainWindow::_update_labels_stylesheets() {
    label_dev_not_correct_->setStyleSheet(
        QStringLiteral("color: rgb(255, 0, 0); font: bold 14px;"));
}

// Calibration, cursor, closing

void MainWindow::calibrate() {
    // The guard lives until the method returns, so slots connected directly run in silence; a
    // queued slot would run after the sound is back.
    WithoutSound guard(*this);
    Q_EMIT auto_calibration();
}

void MainWindow::start_ravo_force() {
    WithoutSound guard(*this);
    Q_EMIT force_start();
}

// A child widget with a cursor of its own does not take its parent's, so the viewer, the plot and
// the canvas are each given the blank one. Before bind_form() there is no viewer and only the
// window's cursor changes.
void MainWindow::hide_cursor() {
    hide_cursor_ = true;
    const QCursor blank(Qt::BlankCursor);
    setCursor(blank);
    if (viewer_) {
        viewer_->setCursor(blank);
        viewer_->plot()->setCursor(blank);
        viewer_->plot()->canvas()->setCursor(blank);
    }
}

// The running board test is finished first, so it is handed over before the listeners of
// window_closed() begin to shut things down.
void MainWindow::closeEvent(QCloseEvent* event) {
    finish_board_test();
    Q_EMIT window_closed();
    QMainWindow::closeEvent(event);
}

// The operator's switch is read in the initialiser, before the body turns it off. Guards can nest:
// with the sound on, the inner one saves and restores "off" and the outer one brings back "on".
// The window must outlive the guard.
WithoutSound::WithoutSound(MainWindow& window) : window_(window), saved_(window.enable_sound_) {
    window_.set_enable_sound(false, false);
}

// Restores the saved value even if the switch was changed in the meantime. This call does notify
// the form, so its switch and the window agree again.
WithoutSound::~WithoutSound() {
    window_.set_enable_sound(saved_);
}

}  // namespace tarvel::app
