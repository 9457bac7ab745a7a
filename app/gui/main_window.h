#pragma once

// The operator's logic common to the desktop and the instrument windows: the modes and their
// buttons, the live curves with their freeze, the score and its sounds, the device status
// shown in the main area, and the test plans (main_window_plans.cpp). A variant loads its
// form, creates the plot, fills the button maps, calls bind_form() and implements the display
// hooks; the application drives it through set_curves and the device slots.

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/gui/board_test_walk.h"
#include "app/gui/main_window_rules.h"
#include "app/gui/main_window_settings.h"
#include "app/gui/mode_parameter.h"
#include "app/gui/pin_view.h"
#include "app/gui/scroller.h"
#include "app/gui/stale_curves.h"
#include "app/plansession/plan_session.h"
#include "appcore/modes.h"
#include "appcore/report/learnt_spread.h"
#include "core/elements/iv_curve.h"
#include "core/elements/pin.h"
#include "sound/wav_player.h"

class QAbstractButton;
class QGroupBox;
class QTabWidget;

namespace tarvel::viewer {
class PlotCurve;
class Viewer;
}  // namespace tarvel::viewer

namespace tarvel::app {

class FileManager;

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr const char* DEFAULT_BOARD_NAME = "board.uzf";
    static constexpr int DELAY_TO_GO_TO_NEXT_PIN_MS = 500;
    static inline const QColor TEST_CURVE_COLOR{0, 0, 255, 200};

    // Raises when a sound file is missing or unreadable.
    MainWindow(FileManager* file_manager, QWidget* parent = nullptr,
               const MainWindowSettings& settings = {});
    ~MainWindow() override;

    // Properties
    appcore::Current current() const { return current_.value; }
    appcore::Frequency frequency() const { return frequency_.value; }
    appcore::Voltage voltage() const { return voltage_.value; }
    const std::set<appcore::Current>& current_enabled() const { return current_.enabled; }
    const std::set<appcore::Frequency>& frequency_enabled() const { return frequency_.enabled; }
    const std::set<appcore::Voltage>& voltage_enabled() const { return voltage_.enabled; }
    bool debug() const { return debug_; }
    bool enable_sound() const { return enable_sound_; }
    bool enable_sound_support() const { return enable_sound_support_; }
    appcore::CurveState external_freeze_state() const { return external_freeze_state_; }
    double fps() const { return fps_; }
    appcore::CurveState reference_curve_state() const { return reference_curve_state_; }
    appcore::CurveState test_curve_state() const { return test_curve_state_; }
    double score_threshold() const { return score_threshold_; }
    bool screenshots_allowed() const { return screenshots_allowed_; }
    const Score& score() const { return score_; }
    bool show_save_as_dialog() const { return show_save_as_dialog_; }
    TabName current_tab() const { return tab_; }
    SoundMode get_sound_mode() const { return sound_mode_of(tab_); }
    bool file_not_found() const { return session_.file_not_found(); }
    int pin_index() const { return session_.pin_index(); }
    const QString& comment_pin() const { return comment_pin_; }
    void set_comment_pin(const QString& comment) { comment_pin_ = comment; }
    // The plan work the window renders.
    const PlanSession& plan_session() const { return session_; }
    const QString& board_name() const { return session_.board_name(); }
    // What the main area says about the current pin when it cannot be shown; empty otherwise.
    const QString& pin_status() const { return pin_status_; }
    viewer::Viewer* ivc_viewer() const { return viewer_; }
    const StaleCurves& stale_curves() const { return stale_curves_; }
    sound::WavPlayer& player() { return player_; }

    void set_enable_sound(bool enable_sound, bool notify_derived = true);

    // Operations on the displayed state
    void set_current_checked(appcore::Current current);
    void set_frequency_checked(appcore::Frequency frequency);
    void set_voltage_checked(appcore::Voltage voltage);
    void set_current_buttons_enabled(const std::set<appcore::Current>& enabled);
    void set_frequency_buttons_enabled(const std::set<appcore::Frequency>& enabled);
    void set_voltage_buttons_enabled(const std::set<appcore::Voltage>& enabled);
    void hide_cursor();

    // Tabs and plans
    void switch_compare_tab();
    void switch_settings_tab();
    void switch_write_plan_tab();
    void switch_test_plan_tab();
    void create_pin_on_plan(bool only_if_empty);
    void save_test_plan_to_file(bool create_new_file = false);
    void open_test_plan_from_file();
    // Adds the live curve, with the window's modes, to the current pin as a good board's.
    void add_good_board();
    void refresh_test_plan_pin(int index_diff = 0);
    Scroller& scroller() { return scroller_; }

    // Board tests of the test tab
    // The recorder the walked boards are handed to; without one nothing is recorded.
    void set_results_recorder(appcore::results::ResultsRecorder* recorder);
    bool board_test_running() const { return walk_.active(); }
    // Ends the running board test and starts one for a board whose label the operator gives.
    void new_board();
    // Ends the running board test and hands it to the recorder.
    void finish_board_test();

  public Q_SLOTS:
    void set_current(tarvel::appcore::Current current);
    void set_frequency(tarvel::appcore::Frequency frequency);
    void set_voltage(tarvel::appcore::Voltage voltage);
    void set_current_enabled(const std::optional<std::set<appcore::Current>>& enabled);
    void set_frequency_enabled(const std::optional<std::set<appcore::Frequency>>& enabled);
    void set_voltage_enabled(const std::optional<std::set<appcore::Voltage>>& enabled);
    void set_debug(bool debug);
    void set_enable_sound_support(bool enable_sound_support);
    void set_external_freeze_state(tarvel::appcore::CurveState state);
    void set_fps(double fps);
    void set_reference_curve_state(tarvel::appcore::CurveState state);
    void set_test_curve_state(tarvel::appcore::CurveState state);
    void set_score_threshold(double score_threshold);
    void set_screenshots_allowed(bool allowed);

    void set_curves(const std::optional<tarvel::core::IVCurve>& reference_curve,
                    const std::optional<tarvel::core::IVCurve>& test_curve,
                    tarvel::appcore::Frequency frequency, tarvel::appcore::Voltage voltage,
                    tarvel::appcore::Current current);
    void set_devices_ready(bool connected);
    void set_devices_correct(bool not_correct, const QString& name, const QString& version,
                             const QString& firmware, const QStringList& compatible_firmwares);
    void handle_button_current_toggle(tarvel::appcore::Current current, bool checked);
    void handle_button_frequency_toggle(tarvel::appcore::Frequency frequency, bool checked);
    void handle_button_voltage_toggle(tarvel::appcore::Voltage voltage, bool checked);
    void handle_freeze_curve_a_toggle(bool checked);
    void handle_freeze_curve_b_toggle(bool checked);
    void increase_or_decrease_score_threshold(bool add);
    void calibrate();
    void start_ravo_force();
    void handle_tab_change();

    void handle_pedal_change(bool high);
    void on_flash_connected(const QStringList& boards);
    void on_flash_disconnect();
    void make_screenshot();

  Q_SIGNALS:
    void auto_calibration();
    void current_changed(tarvel::appcore::Current current);
    void current_enabled_changed(const std::set<tarvel::appcore::Current>& enabled);
    void debug_changed(bool debug);
    void enable_sound_changed(bool enable_sound);
    void enable_sound_support_changed(bool enable_sound_support);
    void external_freeze_state_changed(tarvel::appcore::CurveState state);
    void force_close_dialog_signal();
    void force_start();
    void fps_changed(double fps);
    void frequency_changed(tarvel::appcore::Frequency frequency);
    void frequency_enabled_changed(const std::set<tarvel::appcore::Frequency>& enabled);
    void reference_curve_state_changed(tarvel::appcore::CurveState state);
    void screenshots_allowed_changed(bool allowed);
    void tab_changed();
    void test_curve_state_changed(tarvel::appcore::CurveState state);
    void voltage_changed(tarvel::appcore::Voltage voltage);
    void voltage_enabled_changed(const std::set<tarvel::appcore::Voltage>& enabled);
    void window_closed();

  protected:
    // The widgets the logic needs, found by name in the loaded form; a missing one is an
    // error naming it. The plot holder and its two curves come from the variant.
    void bind_form(viewer::Viewer* viewer, viewer::PlotCurve* reference_curve_plot,
                   viewer::PlotCurve* test_curve_plot);
    void _update_ivc_viewer();
    void _update_labels_stylesheets();
    // The plot holder with the reference curve and then the test curve, bound to the form
    // and appended to the layout of `main_frame`.
    void install_viewer(viewer::Viewer* viewer);
    // Both variants: the window's state pushed to the form through the hooks, before any
    // control is connected so that none calls an operation back; then each mapped mode
    // button connected to its toggle handler; and the arrows and plan buttons of the two
    // plan tabs enabled as the shown plan allows.
    void push_state_to_form();
    // The mode buttons of a form, named `prefix` + "current_250ua", "frequency_1hz", … .
    void map_mode_buttons(const QString& prefix);
    // What both forms wire alike: the mode buttons, forced start, calibration and the
    // threshold steps.
    void connect_common_controls();
    // The operations of the tab at `index`: compare, write plan, test plan, settings.
    void switch_to_tab(int index);
    void enable_plan_buttons(const PinView& pin);
    void _set_score(const Score& score);
    void refresh_main_area();
    void closeEvent(QCloseEvent* event) override;

    // Display hooks of the variants.
    virtual void _set_debug(bool) {}
    virtual void _set_enable_sound(bool) {}
    virtual void _set_enable_sound_support(bool) {}
    virtual void _set_external_freeze_state(appcore::CurveState) {}
    virtual void _set_fps(double) {}
    virtual void _set_reference_curve_state(appcore::CurveState) {}
    virtual void _set_score_threshold(double) {}
    virtual void _set_screenshots_allowed(bool) {}
    virtual void _set_test_curve_state(appcore::CurveState) {}
    // Shows the pin number and enables the arrows and plan buttons.
    virtual void test_plan_ui_refresh(const PinView&) {}
    // A screenshot was written to `path`.
    virtual void _screenshot_saved(const QString&) {}
    virtual void _set_comment(const std::optional<QString>&) {}

    // Plays one of the registered sounds; tests listen here.
    virtual void play_sound(const QString& sound_name);

    // Dialogs, replaceable so that tests answer them.
    virtual QString ask_save_file_name(const QString& title, const QString& start,
                                       const QString& filter);
    virtual QString ask_open_file_name(const QString& title, const QString& start,
                                       const QString& filter);
    // True when the operator agrees to replace an unreadable plan file.
    virtual bool confirm_replace_unreadable_plan();
    virtual void inform(const QString& message);
    virtual std::optional<QString> _select_board_name(const QStringList& boards);
    // The label of the next board; absent when the operator cancels.
    virtual std::optional<QString> ask_board_label();
    // Shows what a recorded board test found; true when the operator asks for its report.
    virtual bool ask_save_report(const QString& summary);

    QTabWidget* tab_widget = nullptr;

  private:
    friend class WithoutSound;

    struct Modes {
        appcore::Current current;
        appcore::Frequency frequency;
        appcore::Voltage voltage;
    };
    // A save that waits for a pair measured under the window's modes.
    struct WaitingSave {
        bool create_new_file;
        int pin_index;
        std::function<void()> after;
    };

    void start_skip();
    void _set_curves(const std::optional<core::IVCurve>& reference_curve,
                     const std::optional<core::IVCurve>& test_curve, appcore::Voltage voltage,
                     appcore::Current current);
    void score_pair(const std::optional<core::IVCurve>& reference_curve,
                    const std::optional<core::IVCurve>& test_curve, appcore::Voltage voltage,
                    appcore::Current current);
    void play_match_sound(const Score& score);
    void play_ignoring_refusal(const QString& sound_name);
    // Sound is a voice for the score, never a condition of it: when sounds cannot be played,
    // sound support goes off, said once in the log, and the score goes on.
    void switch_sound_support_off(const QString& reason);
    void refresh_threshold_controls();
    void register_sounds();

    void switch_tab(TabName tab);
    // The common steps of the two compare tabs.
    void enter_compare_tab(TabName tab);
    void apply_tab_memory();
    void restore_initial_enabled_sets();
    // The plan file the operator picks in the save (`create_new_file`) or open dialog; absent
    // when the dialog is cancelled.
    std::optional<QString> choose_plan_file(bool create_new_file);
    std::optional<core::Pin> make_pin(bool default_values, int index = 0) const;
    // Whether the last delivered pair was measured under the modes the window shows.
    bool last_pair_has_window_modes() const;
    void apply_pin_settings(const core::Measurement& measurement);
    // The operations as they run once the plan session is idle.
    void create_pin_now(bool only_if_empty);
    // Saves the live curve into the current pin; `after` runs once it is written.
    void save_pin(bool create_new_file, std::function<void()> after);
    // Saves now when the last pair was measured under the window's modes, else waits for one.
    void save_or_wait(const WaitingSave& save);
    void save_pin_now(const WaitingSave& save);
    void add_good_board_now();
    // Learns the spread of the good boards of `pin`, shown with its `reference`.
    void learn_shown_spread(const core::Pin& pin, const core::Measurement& reference);
    // In the test tab, a live curve outside the shown pin's spread fails whatever its score.
    void judge_by_shown_spread(const std::optional<core::IVCurve>& live_curve);
    void show_pin(int index_diff);
    void clear_pin_display();
    void flash_connected_now(const QStringList& boards);
    // A failed write: the file on disk is as it was; the operator is told why.
    void report_save_failure(const QString& path, const QString& reason, bool exists);
    void _create_board_with_default_pin(const QString& path);
    std::optional<core::Measurement> _get_reference_measurement_for_pin(const core::Pin& pin) const;
    // What the plot says over the curves: a waiting save, or why a pin cannot be shown.
    QString plot_status() const;
    QImage _make_screenshot();
    void update_plan_name(const QString& file_name);
    void start_board_test(const QString& label);
    // The live curve shown on pin `index`, kept when the operator leaves the pin.
    void keep_shown_pair(int index);
    void board_test_recorded(const appcore::results::BoardTest& test);
    void save_board_test_report(const appcore::results::BoardTest& test);
    void show_results_waiting(int waiting);

    // Modes
    ModeParameter<appcore::Current> current_;
    ModeParameter<appcore::Frequency> frequency_;
    ModeParameter<appcore::Voltage> voltage_;

    bool debug_;
    bool devices_connected_ = true;
    bool devices_not_correct_ = false;
    bool enable_score_;
    bool enable_sound_;
    bool enable_sound_support_;
    appcore::CurveState external_freeze_state_ = appcore::CurveState::NORMAL;
    double fps_ = 0.0;
    bool hide_cursor_ = false;
    bool pair_delivered_ = false;
    std::optional<core::IVCurve> last_reference_curve_;
    std::optional<core::IVCurve> last_test_curve_;
    std::optional<Modes> last_pair_modes_;
    std::optional<core::IVCurve> test_curve_override_;
    appcore::CurveState reference_curve_state_ = appcore::CurveState::NORMAL;
    appcore::CurveState test_curve_state_ = appcore::CurveState::NORMAL;
    appcore::CurveState reference_state_backup_ = appcore::CurveState::NORMAL;
    appcore::CurveState test_state_backup_ = appcore::CurveState::NORMAL;
    Score score_ = Score::of(0.0);
    double score_threshold_;
    bool screenshots_allowed_;
    MatchSound match_sound_;
    bool skip_ = false;
    int skip_count_ = 0;
    sound::WavPlayer player_{false};
    QString version_error_template_;

    // Plans
    TabName tab_ = TabName::COMPARE_TAB;
    FileManager* file_manager_;
    bool show_save_as_dialog_;
    PlanSession session_;
    std::optional<WaitingSave> waiting_save_;
    bool pedal_refused_ = false;  // a press came while a write ran; told until the write ends
    QString comment_pin_;
    QString pin_status_;
    // The spread learnt on the shown pin, with its reference's points; absent without one.
    struct ShownSpread {
        appcore::report::LearntSpread spread;
        appcore::report::CurvePoints reference;
    };
    std::optional<ShownSpread> shown_spread_;
    QString spread_reason_;  // why the spread failed the last curve it judged
    std::map<TabName, Modes> tab_modes_;
    QTimer next_pin_timer_;
    BoardTestWalk walk_;
    QPointer<appcore::results::ResultsRecorder> recorder_;
    QTimer sync_timer_;
    Scroller scroller_;
    StaleCurves stale_curves_;

    // Form
    viewer::Viewer* viewer_ = nullptr;
    viewer::PlotCurve* reference_curve_plot_ = nullptr;
    viewer::PlotCurve* test_curve_plot_ = nullptr;
    QLabel* label_score_ = nullptr;
    QString shown_score_text_;
    QLabel* label_device_status_ = nullptr;
    QLabel* label_file_not_found_ = nullptr;
    QGroupBox* version_error_group_box_ = nullptr;
    QLabel* label_dev_not_correct_ = nullptr;
    QPushButton* threshold_minus_ = nullptr;
    QPushButton* threshold_plus_ = nullptr;
    QLabel* label_threshold_value_ = nullptr;
    QLabel* label_plan_name_write_plan_ = nullptr;
    QLabel* label_plan_name_test_plan_ = nullptr;
    QLabel* label_learnt_samples_ = nullptr;
    QLabel* label_results_waiting_ = nullptr;
};

// While it lives, the window plays no sound; the operator's switch comes back afterwards.
class WithoutSound {
  public:
    explicit WithoutSound(MainWindow& window);
    ~WithoutSound();
    WithoutSound(const WithoutSound&) = delete;
    WithoutSound& operator=(const WithoutSound&) = delete;

  private:
    MainWindow& window_;
    bool saved_;
};

}  // namespace tarvel::app
