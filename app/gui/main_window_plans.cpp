// The main window's tabs, test plans, outside events and screenshots.

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTabWidget>
#include <cmath>

#include "app/filemanager/file_manager.h"
#include "app/filemanager/image_file.h"
#include "app/gui/boarddialog/board_dialog.h"
#include "app/gui/boarddialog/board_names.h"
#include "app/gui/main_window.h"
#include "app/message_box.h"
#include "app/operator_question.h"
#include "appcore/report/learnt_samples.h"
#include "core/errors.h"
#include "core/filemanager/board_files.h"
#include "core/filemanager/own_files_dir.h"
#include "core/log.h"
#include "viewer/viewer.h"

namespace tarvel::app {

namespace {

QString t(const char* text) {
    return QCoreApplication::translate("t", text);
}

const char* const PLAN_FILTER = "DUZA file (*.uzf)";
constexpr int PLAN_NAME_LENGTH = 25;

// The placeholder of a new pin: one sine period of voltage at zero current.
core::IVCurve placeholder_curve(std::size_t points, int index) {
    // At least two points, because the loop divides by n - 1. With n = 5 the voltages come out as
    // about 0, 1, 0, -1, 0, so the period closes on the zero where it began.
    const std::size_t n = std::max<std::size_t>(points, 2);
    std::vector<double> voltages(n);
    for (std::size_t k = 0; k < n; ++k) {
        voltages[k] = std::sin(2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n - 1));
    }
    // The index makes placeholders of equal length differ in their first voltage: index 0 leaves
    // it at 0, index 3 makes it 0.000003.
    voltages[0] += 0.000001 * index;
    return core::IVCurve(std::vector<double>(n, 0.0), std::move(voltages));
}

}  // namespace

// Tabs

void MainWindow::switch_tab(TabName tab) {
    // Tested before tab_ is overwritten, so a switch from the test tab to itself, as after a new
    // drive, does not finish the board test here.
    if (tab_ == TabName::TEST_PLAN_TAB && tab != TabName::TEST_PLAN_TAB) {
        finish_board_test();
    }
    // Emitted while tab_ still names the tab being left, so a directly connected slot that reads
    // tab_ sees the old one.
    Q_EMIT tab_changed();
    tab_ = tab;
    match_sound_.clear_match();
}

// Files the window's three modes under whatever tab_ names at the moment of the call;
// apply_tab_memory later reads them back from the same map.
void MainWindow::handle_tab_change() {
    tab_modes_[tab_] = {current(), frequency(), voltage()};
}

void MainWindow::apply_tab_memory() {
    // Unlike the [] in handle_tab_change, at() adds no entry, so the tab must already have modes
    // stored when this runs.
    const Modes modes = tab_modes_.at(tab_);
    set_current(modes.current);
    set_frequency(modes.frequency);
    set_voltage(modes.voltage);
}

void MainWindow::restore_initial_enabled_sets() {
    set_current_enabled(current_.initial_enabled);
    set_frequency_enabled(frequency_.initial_enabled);
    set_voltage_enabled(voltage_.initial_enabled);
}

// Common entry for the two tabs that show no plan pin. The switch comes first because
// apply_tab_memory looks the modes up under the new tab_.
void MainWindow::enter_compare_tab(TabName tab) {
    switch_tab(tab);
    apply_tab_memory();
    restore_initial_enabled_sets();
    session_.set_file_not_found(false);
    // Both belong to the last shown plan pin. Left set, its curve and spread would outlive the
    // plan tab.
    test_curve_override_.reset();
    shown_spread_.reset();
    // Leaving a plan tab whose plan was missing brings the plot back.
    refresh_main_area();
}

void MainWindow::switch_compare_tab() {
    enter_compare_tab(TabName::COMPARE_TAB);
}

void MainWindow::switch_settings_tab() {
    WithoutSound guard(*this);
    enter_compare_tab(TabName::SETTING_TAB);
    refresh_threshold_controls();
}

void MainWindow::switch_write_plan_tab() {
    switch_tab(TabName::WRITE_PLAN_TAB);
    set_reference_curve_state(appcore::CurveState::NORMAL);
    set_test_curve_state(appcore::CurveState::NORMAL);
    restore_initial_enabled_sets();
    apply_tab_memory();
    // With true, a plan that already has pins only gets its current pin shown; a plan without pins
    // gets one placeholder pin.
    create_pin_on_plan(true);
}

void MainWindow::switch_test_plan_tab() {
    WithoutSound guard(*this);
    switch_tab(TabName::TEST_PLAN_TAB);
    set_reference_curve_state(appcore::CurveState::NORMAL);
    set_test_curve_state(appcore::CurveState::NORMAL);
    refresh_test_plan_pin();
    // Empty sets leave the operator no mode to pick on this tab. The modes come from the shown
    // pin, through apply_pin_settings.
    set_current_enabled(std::set<appcore::Current>{});
    set_frequency_enabled(std::set<appcore::Frequency>{});
    set_voltage_enabled(std::set<appcore::Voltage>{});
    create_pin_on_plan(true);
    session_.when_idle([this] {
        // Asked when the callback runs, not when it is handed over, so a walk that has begun by
        // then is not started again.
        if (!walk_.active()) {
            start_board_test(QString());
        }
    });
}

// Finding and writing the plan

std::optional<QString> MainWindow::choose_plan_file(bool create_new_file) {
    // The dialogs are the desktop's, where the plan location is the plan file.
    const std::optional<QString> location = session_.reference_path();
    const QString filter = QString::fromLatin1(PLAN_FILTER);
    QString chosen;
    if (create_new_file) {
        // The dialog opens in the folder of the present plan, or in the program's own folder when
        // there is none: a plan at /data/a.uzf proposes /data/board.
        const QString dir = location ? QFileInfo(*location).path() : core::own_files_dir();
        chosen = ask_save_file_name(t("Сохранить план тестирования"),
                                    QDir(dir).filePath(QStringLiteral("board")), filter);
    } else {
        chosen = ask_open_file_name(t("Открыть план тестирования"),
                                    location.value_or(core::own_files_dir()), filter);
    }
    // Qt's file dialogs return an empty string when cancelled; callers get nullopt and change
    // nothing.
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

// Builds a pin with one measurement, marked as the reference, and the comment of the shown pin.
// Even the placeholder needs a last reference curve, since it copies that curve's number of
// points, so the result is nullopt until one has arrived.
std::optional<core::Pin> MainWindow::make_pin(bool default_values, int index) const {
    if (!last_reference_curve_) {
        return std::nullopt;
    }
    core::IVCurve curve = default_values
                              ? placeholder_curve(last_reference_curve_->currents.size(), index)
                              : *last_reference_curve_;
    // The settings are the window's modes at this moment, not those the curve was measured under.
    // Callers that store a real curve therefore check last_pair_has_window_modes first.
    core::Measurement measurement(appcore::settings_from_modes(frequency(), voltage(), current()),
                                  std::move(curve), std::nullopt, std::nullopt, true);
    return core::Pin(0.0, 0.0, comment_pin_.toStdString(), {std::move(measurement)});
}

bool MainWindow::last_pair_has_window_modes() const {
    // Also false when no pair's modes are known yet, so an unknown pair never counts as a match.
    return last_pair_modes_ && last_pair_modes_->current == current() &&
           last_pair_modes_->frequency == frequency() && last_pair_modes_->voltage == voltage();
}

// Turns the stored numbers back into the window's modes. A number without a matching mode raises
// KeyError, which show_pin turns into a status text.
void MainWindow::apply_pin_settings(const core::Measurement& measurement) {
    set_current(appcore::current_from_resistance(measurement.settings.internal_resistance));
    set_frequency(appcore::frequency_from_value(measurement.settings.probe_signal_frequency));
    set_voltage(appcore::voltage_from_value(measurement.settings.max_voltage));
}

std::optional<core::Measurement> MainWindow::_get_reference_measurement_for_pin(
    const core::Pin& pin) const {
    // The first measurement marked as reference wins, and an unset mark counts as not marked. With
    // marks unset, true, true the second is returned; with no mark at all, the first measurement
    // is.
    for (const core::Measurement& measurement : pin.measurements) {
        if (measurement.is_reference.value_or(false)) {
            return measurement;
        }
    }
    if (pin.measurements.empty()) {
        return std::nullopt;
    }
    return pin.measurements.front();
}

// Pins

void MainWindow::create_pin_on_plan(bool only_if_empty) {
    session_.when_idle([this, only_if_empty] { create_pin_now(only_if_empty); });
}

// Adds a placeholder pin to the plan, or starts the plan with it, and then shows it. Each early
// return redraws the main area, so the screen follows whatever find_plan has just learnt.
void MainWindow::create_pin_now(bool only_if_empty) {
    WithoutSound guard(*this);
    std::optional<PlanLocation> plan = session_.find_plan();
    if (!plan) {
        refresh_main_area();
        return;
    }
    // No element although the file exists means its content could not be read, and going on would
    // replace it, so the operator is asked. With no file there is nothing to lose and no question.
    if (!plan->element && QFileInfo::exists(plan->path)) {
        TARVEL_LOG_WARNING(QStringLiteral("We have board file, but it is not valid"));
        if (!confirm_replace_unreadable_plan()) {
            refresh_main_area();
            return;
        }
        // Looked up again because the event loop ran while the question was open: the drive may
        // have been pulled and the earlier location may no longer hold.
        plan = session_.find_plan();
        if (!plan) {
            refresh_main_area();
            return;
        }
    }
    // Without an element read, the pin starts a new plan.
    const int count = plan->element ? static_cast<int>(plan->element->pins.size()) : 0;
    if (only_if_empty && count > 0) {
        show_pin(0);
        return;
    }
    // The pin count serves as the index of the new pin, so a plan with three pins gets a
    // placeholder whose first voltage is 0.000003.
    std::optional<core::Pin> pin = make_pin(true, count);
    if (!pin) {
        refresh_main_area();
        return;
    }
    // Must come before the append below, which moves the pin away.
    apply_pin_settings(pin->measurements.front());
    session_.append_pin(*plan, std::move(*pin), [this](bool saved) {
        // A failed write was shown as such; the pin display stays.
        if (saved) {
            show_pin(0);
        }
    });
}

void MainWindow::save_test_plan_to_file(bool create_new_file) {
    save_pin(create_new_file, nullptr);
}

void MainWindow::save_pin(bool create_new_file, std::function<void()> after) {
    session_.when_idle([this, create_new_file, after = std::move(after)] {
        // The pin index is read once the session is idle and travels with the request, so a save
        // that has to wait still knows which pin it was meant for.
        save_or_wait(WaitingSave{create_new_file, session_.pin_index(), after});
    });
}

void MainWindow::save_or_wait(const WaitingSave& save) {
    // Without any reference curve the save does not wait: it goes on to save_pin_now, where
    // make_pin yields nothing and the save ends.
    if (last_reference_curve_ && !last_pair_has_window_modes()) {
        // The last curve was measured under other modes: the save waits for a pair measured
        // under the window's modes, which set_curves hands on.
        waiting_save_ = save;
        refresh_main_area();
        return;
    }
    save_pin_now(save);
}

void MainWindow::save_pin_now(const WaitingSave& save) {
    WithoutSound guard(*this);
    const bool create_new_file = save.create_new_file;
    const std::function<void()>& after = save.after;
    // Goes back to the pin the save was asked for, as the operator may have moved to another while
    // it waited.
    session_.set_pin_index(save.pin_index);
    std::optional<core::Pin> pin = make_pin(false);
    if (!pin) {
        return;
    }
    std::optional<QString> chosen;
    if (create_new_file) {
        chosen = choose_plan_file(true);
        // A cancelled dialog ends the save: nothing is written and the follow-up does not run.
        if (!chosen) {
            return;
        }
    }
    std::optional<PlanLocation> plan = session_.find_plan(chosen);
    if (!plan) {
        refresh_main_area();
        return;
    }
    const bool in_memory = plan->element.has_value();
    // An ordinary save needs a plan in memory to put the pin into. Without one, show_pin displays
    // the plan as missing instead.
    if (!in_memory && !create_new_file) {
        show_pin(0);
        return;
    }
    // Saved as a new file with no plan in memory: the plan starts there with this pin.
    session_.replace_current_pin(*plan, std::move(*pin), [this, after](bool saved) {
        // A failed write skips the follow-up too, so a pedal press moves on to the next pin only
        // after the present one is stored.
        if (!saved) {
            return;
        }
        show_pin(0);
        if (after) {
            after();
        }
    });
}

void MainWindow::add_good_board() {
    session_.when_idle([this] { add_good_board_now(); });
}

// Adds the last measured curve to the current pin as one more learnt sample, after checking it
// against the pin's reference. Unlike save_pin it does not wait for a pair in the right modes: it
// tells the operator to repeat.
void MainWindow::add_good_board_now() {
    WithoutSound guard(*this);
    if (last_reference_curve_ && !last_pair_has_window_modes()) {
        inform(t("Кривая ещё не измерена в выбранном режиме. Повторите."));
        return;
    }
    std::optional<core::Pin> live = make_pin(false);
    std::optional<PlanLocation> plan = session_.find_plan();
    if (!live || !plan || !plan->element || plan->element->pins.empty()) {
        refresh_main_area();
        return;
    }
    core::Element element = std::move(*plan->element);
    // A move by 0 asks for the current pin's index, given this plan's pin count, as show_pin does.
    const int index = session_.move_pin(0, static_cast<int>(element.pins.size()));
    core::Pin& pin = element.pins[static_cast<std::size_t>(index)];
    const std::optional<core::Measurement> reference = _get_reference_measurement_for_pin(pin);
    core::Measurement& sample = live->measurements.front();
    // make_pin marked this measurement as the reference; as a learnt sample it must not carry that
    // mark.
    sample.is_reference = std::nullopt;
    std::optional<QString> fault;
    try {
        fault = reference
                    ? appcore::report::learnt_sample_fault(*reference, sample, score_threshold_)
                    : t("У этого пина нет измерения");
    } catch (const std::exception& error) {
        // An exception from the check becomes the fault text, so a sample that cannot be judged is
        // refused like one that fails.
        fault = QString::fromStdString(error.what());
    }
    if (fault) {
        inform(t("Эталон не добавлен.") + QStringLiteral("\n") + *fault);
        return;
    }
    pin.learnt_samples.push_back(std::move(sample));
    // The display, with its count of samples, is refreshed only after a successful write.
    session_.write(plan->path, session_.board_with(element, true), [this](bool saved) {
        if (saved) {
            show_pin(0);
        }
    });
}

void MainWindow::open_test_plan_from_file() {
    session_.when_idle([this] {
        WithoutSound guard(*this);
        if (!pair_delivered_) {
            return;
        }
        // Nothing chosen: the plan, its path and the main area stay as they were.
        const std::optional<QString> chosen = choose_plan_file(false);
        if (!chosen) {
            return;
        }
        const bool found = session_.find_plan(chosen, true).has_value();
        // Read before show_pin, which calls find_plan itself and could change the last outcome.
        // When the previous plan was kept, the operator is told and may still see that plan's pin.
        if (session_.last_find() == FindOutcome::KEPT_PREVIOUS) {
            inform(t("Не удалось открыть план тестирования. Открыт прежний план."));
        }
        if (found) {
            show_pin(0);
        }
    });
}

void MainWindow::refresh_test_plan_pin(int index_diff) {
    session_.when_idle([this, index_diff] { show_pin(index_diff); });
}

// Empties what show_pin fills in for a pin. It does not redraw the main area, so callers do that
// afterwards.
void MainWindow::clear_pin_display() {
    test_curve_override_.reset();
    shown_spread_.reset();
    label_learnt_samples_->clear();
    // make_pin copies this comment into new pins, so an old one left here would end up in another
    // plan.
    comment_pin_.clear();
    test_plan_ui_refresh(PinView::none());
    _set_comment(QString());
}

// Moves by index_diff and shows the pin reached: 0 shows the current pin again, 1 goes on to the
// next. The plan is looked up on each call, so a changed or vanished plan is noticed here.
void MainWindow::show_pin(int index_diff) {
    WithoutSound guard(*this);
    std::optional<PlanLocation> plan = session_.find_plan();
    if (!plan) {
        refresh_main_area();
        return;
    }
    if (!plan->element || plan->element->pins.empty()) {
        // A plan without pins shows no pin of the plan before it.
        session_.set_file_not_found(true);
        clear_pin_display();
        refresh_main_area();
        return;
    }
    const std::vector<core::Pin>& pins = plan->element->pins;
    const int count = static_cast<int>(pins.size());
    const int index = session_.move_pin(index_diff, count);
    const core::Pin& pin = pins[static_cast<std::size_t>(index)];
    // Kept for make_pin as well, so saving a new curve for this pin keeps its comment.
    comment_pin_ = pin.comment ? QString::fromStdString(*pin.comment) : QString();

    const std::optional<core::Measurement> measurement = _get_reference_measurement_for_pin(pin);
    // The last pin's status, curve and spread go first, since the branches below set them only in
    // some cases.
    pin_status_.clear();
    test_curve_override_.reset();
    shown_spread_.reset();
    if (!measurement) {
        pin_status_ = t("У этого пина нет измерения");
    } else {
        test_curve_override_ = measurement->ivc;
        // The spread is worked out on the test tab only; on other tabs it stays unset.
        if (tab_ == TabName::TEST_PLAN_TAB) {
            learn_shown_spread(pin, *measurement);
        }
    }
    label_learnt_samples_->setText(t("Эталонов: %1").arg(pin.learnt_samples.size()));
    refresh_main_area();
    test_plan_ui_refresh(PinView::of(index, count));
    // Scrolling stops at either end of the plan; a lone pin is both first and last.
    if (index == 0 || index == count - 1) {
        scroller_.stop();
    }
    if (measurement) {
        try {
            // Comes after the pin is drawn, so a pin with unsupported modes still shows its place
            // in the plan. The handler then withdraws its curve and redraws with the reason.
            apply_pin_settings(*measurement);
        } catch (const KeyError&) {
            test_curve_override_.reset();
            pin_status_ = t("Режим измерения этого пина не поддерживается");
            refresh_main_area();
        }
    }
    _set_comment(comment_pin_);
}

// Works out the spread of the pin's good boards. Standard exceptions are logged and go no further,
// and shown_spread_ then stays empty as show_pin left it, so the pin is still shown without a
// spread.
void MainWindow::learn_shown_spread(const core::Pin& pin, const core::Measurement& reference) {
    if (pin.learnt_samples.empty()) {
        return;
    }
    try {
        appcore::report::CurvePoints points = appcore::report::finite_points(reference.ivc);
        appcore::report::PinSpread learnt =
            appcore::report::pin_spread(pin, reference, points, score_threshold_);
        if (learnt.spread) {
            // The points are stored with the spread because it was worked out from them.
            shown_spread_ = ShownSpread{std::move(*learnt.spread), std::move(points)};
        } else {
            TARVEL_LOG_INFO(QStringLiteral("The pin's good boards make no spread: %1")
                                .arg(learnt.unused.join(QStringLiteral("; "))));
        }
    } catch (const std::exception& error) {
        TARVEL_LOG_WARNING(QStringLiteral("The pin's good boards cannot be used: %1")
                               .arg(QString::fromStdString(error.what())));
    }
}

// Starts a board file with a single placeholder pin. If no reference curve has arrived yet, no
// file is written.
void MainWindow::_create_board_with_default_pin(const QString& path) {
    std::optional<core::Pin> pin = make_pin(true);
    if (!pin) {
        return;
    }
    session_.write(path, session_.board_with(core::Element({std::move(*pin)}), false));
}

void MainWindow::update_plan_name(const QString& file_name) {
    const QString shortened = get_shortened_name(file_name, PLAN_NAME_LENGTH);
    label_plan_name_test_plan_->setText(shortened);
    label_plan_name_write_plan_->setText(shortened);
}

void MainWindow::report_save_failure(const QString& path, const QString& reason, bool exists) {
    // A plan still on its drive (read-only, full) stays on screen; a vanished one is missing.
    session_.set_file_not_found(!exists);
    refresh_main_area();
    inform(t("Не удалось сохранить план тестирования. Сохранённые ранее данные не изменены.") +
           QStringLiteral("\n%1\n%2").arg(path, reason));
}

// Outside events

void MainWindow::handle_pedal_change(bool high) {
    // While a dialog asks the operator, the pedal must not act behind it.
    if (a_question_is_open()) {
        return;
    }
    WithoutSound guard(*this);
    // The tab is taken from the widget, not from tab_. On the compare tab both press and release
    // count, freezing and unfreezing the curve; on the plan tabs only the press does.
    const std::optional<TabName> tab = tab_at_index(tab_widget->currentIndex());
    if (tab == TabName::COMPARE_TAB) {
        set_external_freeze_state(high ? appcore::CurveState::FROZEN : appcore::CurveState::NORMAL);
    } else if (tab == TabName::WRITE_PLAN_TAB && high) {
        // A press while the last save is still being written is not a second save; the next
        // pin follows the save once it is written. A waiting save shows its own status.
        if (session_.busy()) {
            pedal_refused_ = true;
            refresh_main_area();
        } else if (!waiting_save_) {
            // The timer starts from the save's follow-up, so a failed or abandoned save does not
            // move on.
            save_pin(false, [this] { next_pin_timer_.start(); });
        }
    } else if (tab == TabName::TEST_PLAN_TAB && high) {
        refresh_test_plan_pin(1);
    }
}

void MainWindow::on_flash_connected(const QStringList& boards) {
    session_.when_idle([this, boards] { flash_connected_now(boards); });
}

// Lets the operator choose a board on the new drive, creates its file if needed and only then
// enters the plan tab again, so that the tab finds the file in place.
void MainWindow::flash_connected_now(const QStringList& boards) {
    session_.begin_choice();
    const std::optional<QString> selected = _select_board_name(boards);
    if (!session_.choosing()) {
        // The drive went while the operator chose: its plan stays missing.
        return;
    }
    session_.choice_made(selected);
    session_.remove_unfinished_saves();
    if (selected) {
        // Read after choice_made has told the session about the choice. Here the location is used
        // as a folder, whereas choose_plan_file treats it as the plan file.
        const std::optional<QString> location = session_.reference_path();
        if (location) {
            const QString path = QDir(*location).filePath(*selected);
            // A board file that already exists is left as it is; only a new name gets a
            // placeholder plan.
            if (!QFileInfo::exists(path)) {
                _create_board_with_default_pin(path);
            }
        }
    }
    // Running the tab's whole entry again brings its modes, enabled sets and pin display in line
    // with the new board.
    if (tab_ == TabName::TEST_PLAN_TAB) {
        switch_test_plan_tab();
    } else if (tab_ == TabName::WRITE_PLAN_TAB) {
        switch_write_plan_tab();
    }
    session_.set_file_not_found(false);
    refresh_main_area();
}

void MainWindow::on_flash_disconnect() {
    // Sent at once, outside when_idle, so that an open board choice or replacement question closes
    // without waiting for the session.
    Q_EMIT force_close_dialog_signal();
    session_.when_idle([this] {
        // The walked plan goes with its drive: what was walked is recorded.
        finish_board_test();
        session_.drive_pulled();
        // Compare tabs show no plan, so their plot and score stay.
        if (is_compare_tab(tab_)) {
            return;
        }
        session_.set_file_not_found(true);
        clear_pin_display();
        refresh_main_area();
        _set_score(Score::none());
    });
}

// Screenshots

QImage MainWindow::_make_screenshot() {
    return grab().toImage();
}

void MainWindow::make_screenshot() {
    // The screenshot button of the instrument does nothing behind a dialog.
    if (a_question_is_open()) {
        return;
    }
    WithoutSound guard(*this);
    // Grabbed before any save dialog opens, so the dialog is not in the picture.
    const QImage image = _make_screenshot();
    std::optional<QString> path;
    try {
        path = file_manager_->get_next_screenshot_file_name();
    } catch (const std::exception& error) {
        TARVEL_LOG_ERROR(QString::fromStdString(error.what()));
        // Without a proposed name the screenshot can go on only if the operator is to name it: the
        // dialog then offers a name made from the current time.
        if (!show_save_as_dialog_) {
            inform(t("Снимок экрана не сохранён: %1").arg(QString::fromStdString(error.what())));
            return;
        }
    }
    if (show_save_as_dialog_) {
        const QString proposal =
            path ? *path
                 : QStringLiteral("./ivc_") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH.mm.ss"));
        const QString chosen = ask_save_file_name(t("Сохранить изображение"), proposal,
                                                  QStringLiteral("Images (*.png)"));
        if (chosen.isEmpty()) {
            return;
        }
        path = chosen;
    }
    if (!path) {
        return;
    }
    try {
        save_image_atomically(image, *path);
    } catch (const OSError& error) {
        const QString reason = QString::fromStdString(error.message());
        TARVEL_LOG_ERROR(QStringLiteral("Screenshot not saved: %1").arg(reason));
        inform(t("Снимок экрана не сохранён: %1").arg(reason));
        return;
    }
    TARVEL_LOG_INFO(QStringLiteral("Screenshot saved to: %1").arg(*path));
    // Reached only once the image is written, so a failed save does not commit its name.
    file_manager_->commit_screenshot(*path);
    _screenshot_saved(*path);
}

// Dialogs

QString MainWindow::ask_save_file_name(const QString& title, const QString& start,
                                       const QString& filter) {
    return QFileDialog::getSaveFileName(this, title, start, filter);
}

QString MainWindow::ask_open_file_name(const QString& title, const QString& start,
                                       const QString& filter) {
    return QFileDialog::getOpenFileName(this, title, start, filter);
}

bool MainWindow::confirm_replace_unreadable_plan() {
    const std::unique_ptr<QMessageBox> box = create_message_box(
        QStringLiteral("Tarvel K2"),
        t("Файл плана тестирования не соответствует требуемому формату. Нажмите ОК, чтобы "
          "удалить текущий файл и создать новый. Чтобы сохранить текущую версию файла, "
          "извлеките накопитель и воспользуйтесь ПК."),
        QString(), QString(), QMessageBox::Warning, false, true);
    // A pulled drive ends the question unanswered: the file it asks about is gone.
    bool pulled = false;
    // The lambda refers to local variables. The box is the connection's context, so the connection
    // ends with it, and exec returns before either local goes away.
    connect(this, &MainWindow::force_close_dialog_signal, box.get(), [&pulled, &box] {
        pulled = true;
        box->close();
    });
    const int answer = box->exec();
    // The flag is tested along with the answer, so whatever result closing the box leaves behind
    // is not taken for consent.
    return !pulled && answer == 0;
}

void MainWindow::inform(const QString& message) {
    show_message(QStringLiteral("Tarvel K2"), message);
}

std::optional<QString> MainWindow::_select_board_name(const QStringList& boards) {
    BoardDialog dialog(boards, x(), y(), width(), height(), hide_cursor_, this);
    // The dialog is the receiver, so the connection ends with it. A forced close also returns from
    // exec, which is why flash_connected_now asks choosing() before using the result.
    connect(this, &MainWindow::force_close_dialog_signal, &dialog, &BoardDialog::force_close);
    dialog.exec();
    return dialog.selected_board();
}

}  // namespace tarvel::app
