// The main window's tabs, test plans, outside events and screenshots.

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
#include "app/gui/off_gui_thread.h"
#include "app/message_box.h"
#include "core/errors.h"
#include "core/filemanager/board_files.h"
#include "core/filemanager/user_data_dir.h"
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
    const std::size_t n = std::max<std::size_t>(points, 2);
    std::vector<double> voltages(n);
    for (std::size_t k = 0; k < n; ++k) {
        voltages[k] = std::sin(2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n - 1));
    }
    voltages[0] += 0.000001 * index;
    return core::IVCurve(std::vector<double>(n, 0.0), std::move(voltages));
}

}  // namespace

// Tabs

void MainWindow::switch_tab(TabName tab) {
    Q_EMIT tab_changed();
    tab_ = tab;
    match_sound_.clear_match();
}

void MainWindow::handle_tab_change() {
    tab_modes_[tab_] = {current_, frequency_, voltage_};
}

void MainWindow::apply_tab_memory() {
    const Modes modes = tab_modes_.at(tab_);
    set_current(modes.current);
    set_frequency(modes.frequency);
    set_voltage(modes.voltage);
}

void MainWindow::restore_initial_enabled_sets() {
    set_current_enabled(initial_current_enabled_);
    set_frequency_enabled(initial_frequency_enabled_);
    set_voltage_enabled(initial_voltage_enabled_);
}

void MainWindow::enter_compare_tab(TabName tab) {
    switch_tab(tab);
    apply_tab_memory();
    restore_initial_enabled_sets();
    file_not_found_ = false;
    test_curve_override_.reset();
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
    create_pin_on_plan(true);
}

void MainWindow::switch_test_plan_tab() {
    WithoutSound guard(*this);
    switch_tab(TabName::TEST_PLAN_TAB);
    set_reference_curve_state(appcore::CurveState::NORMAL);
    set_test_curve_state(appcore::CurveState::NORMAL);
    refresh_test_plan_pin();
    set_current_enabled(std::set<appcore::Current>{});
    set_frequency_enabled(std::set<appcore::Frequency>{});
    set_voltage_enabled(std::set<appcore::Voltage>{});
    create_pin_on_plan(true);
}

// Finding and writing the plan

std::optional<QString> MainWindow::choose_plan_file(bool create_new_file) {
    // The dialogs are the desktop's, where the plan location is the plan file.
    const std::optional<QString> location = file_manager_->get_reference_path();
    const QString filter = QString::fromLatin1(PLAN_FILTER);
    QString chosen;
    if (create_new_file) {
        const QString dir = location ? QFileInfo(*location).path() : core::own_files_dir();
        chosen = ask_save_file_name(t("Сохранить план тестирования"),
                                    QDir(dir).filePath(QStringLiteral("board")), filter);
    } else {
        chosen = ask_open_file_name(t("Открыть план тестирования"),
                                    location.value_or(core::own_files_dir()), filter);
    }
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

std::optional<MainWindow::PlanLocation> MainWindow::get_path_and_element(
    const std::optional<QString>& chosen, bool open_file) {
    WithoutSound guard(*this);
    std::optional<QString> location = chosen ? chosen : file_manager_->get_reference_path();
    bool default_dir = false;
    if (show_save_as_dialog_ && !location) {
        location = QDir(core::own_files_dir()).filePath(QStringLiteral("Reference"));
        default_dir = true;
    }
    if (!location) {
        file_not_found_ = true;
        return std::nullopt;
    }

    QString path = *location;
    if (!show_save_as_dialog_ || default_dir) {
        if (!QDir().mkpath(*location)) {
            TARVEL_LOG_ERROR(QStringLiteral("Failed to make directory %1: %2")
                                 .arg(*location, QStringLiteral("cannot create it")));
            file_not_found_ = true;
            return std::nullopt;
        }
        path = QDir(*location).filePath(board_name_);
    }
    // The default directory's plan file is remembered, so that the next call finds the same
    // file and does not take the directory for the plan.
    file_manager_->set_last_reference_path(default_dir ? path : *location);

    if (board_.board() && !open_file) {
        file_not_found_ = false;
        return PlanLocation{path, board_.element()};
    }
    try {
        core::Board board = core::load_board_from_duza(path.toStdString());
        board_.update_board(std::move(board), path);
        file_not_found_ = false;
        return PlanLocation{path, board_.element()};
    } catch (const FileNotFoundError&) {
        TARVEL_LOG_INFO(QStringLiteral("There is no file %1").arg(path));
    } catch (const std::exception& error) {
        TARVEL_LOG_ERROR(QStringLiteral("Parsing of file %1 failed").arg(path));
        TARVEL_LOG_ERROR(QString::fromStdString(error.what()));
    }
    if (open_file && board_.board() && board_.path()) {
        // The plan in memory stays with its own file, so that the unreadable one chosen in
        // the dialog is never written over by it.
        file_manager_->set_last_reference_path(board_.path());
        file_not_found_ = false;
        inform(t("Не удалось открыть план тестирования. Открыт прежний план."));
        return PlanLocation{*board_.path(), board_.element()};
    }
    file_not_found_ = true;
    return PlanLocation{path, std::nullopt};
}

void MainWindow::write_plan(const QString& path, const core::Element& element, bool keep_rest) {
    core::Board board;
    if (keep_rest && board_.board()) {
        board = *board_.board();
    }
    if (board.elements.empty()) {
        board.elements.push_back(element);
    } else {
        board.elements.front() = element;
    }
    const std::string target = path.toStdString();
    std::string written;
    plan_writing_ = true;
    try {
        run_off_gui_thread([&] {
            written = core::save_board_to_duza(target, board);
            FileManager::synchronize();
        });
    } catch (...) {
        plan_writing_ = false;
        throw;
    }
    plan_writing_ = false;
    board_.update_board(std::move(board), QString::fromStdString(written));
}

std::optional<core::Pin> MainWindow::make_pin(bool default_values, int index) const {
    if (!last_reference_curve_) {
        return std::nullopt;
    }
    core::IVCurve curve = default_values
                              ? placeholder_curve(last_reference_curve_->currents.size(), index)
                              : *last_reference_curve_;
    core::Measurement measurement(appcore::settings_from_modes(frequency_, voltage_, current_),
                                  std::move(curve), std::nullopt, std::nullopt, true);
    return core::Pin(0.0, 0.0, comment_pin_.toStdString(), {std::move(measurement)});
}

void MainWindow::apply_pin_settings(const core::Measurement& measurement) {
    set_current(appcore::current_from_resistance(measurement.settings.internal_resistance));
    set_frequency(appcore::frequency_from_value(measurement.settings.probe_signal_frequency));
    set_voltage(appcore::voltage_from_value(measurement.settings.max_voltage));
}

std::optional<core::Measurement> MainWindow::_get_reference_measurement_for_pin(
    const core::Pin& pin) const {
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
    if (plan_writing_) {
        return;
    }
    WithoutSound guard(*this);
    std::optional<PlanLocation> plan = get_path_and_element();
    if (!plan) {
        return;
    }
    bool from_holder = plan->element.has_value();
    if (!plan->element) {
        if (QFileInfo::exists(plan->path)) {
            TARVEL_LOG_WARNING(QStringLiteral("We have board file, but it is not valid"));
            if (!confirm_replace_unreadable_plan()) {
                refresh_main_area();
                return;
            }
            plan = get_path_and_element();
            if (!plan) {
                return;
            }
        }
        from_holder = plan->element.has_value();
        if (!plan->element) {
            plan->element = core::Element({});
        }
    }
    core::Element& element = *plan->element;
    bool to_save = !from_holder;
    if (!only_if_empty || element.pins.empty()) {
        std::optional<core::Pin> pin = make_pin(true, static_cast<int>(element.pins.size()));
        if (!pin) {
            refresh_main_area();
            return;
        }
        element.pins.push_back(std::move(*pin));
        pin_index_ = static_cast<int>(element.pins.size()) - 1;
        apply_pin_settings(element.pins.back().measurements.front());
        to_save = true;
    }
    if (to_save) {
        try {
            write_plan(plan->path, element, from_holder);
        } catch (const std::exception& error) {
            report_save_failure(plan->path, error);
            return;
        }
    }
    refresh_test_plan_pin();
}

void MainWindow::save_test_plan_to_file(bool create_new_file) {
    if (plan_writing_) {
        return;
    }
    WithoutSound guard(*this);
    std::optional<core::Pin> pin = make_pin(false);
    if (!pin) {
        return;
    }
    std::optional<QString> chosen;
    if (create_new_file) {
        chosen = choose_plan_file(true);
        if (!chosen) {
            return;
        }
    }
    std::optional<PlanLocation> plan = get_path_and_element(chosen);
    if (!plan) {
        refresh_main_area();
        return;
    }
    if (plan->element) {
        core::Element& element = *plan->element;
        if (element.pins.empty()) {
            element.pins.push_back(std::move(*pin));
            pin_index_ = 0;
        } else {
            pin_index_ = std::clamp(pin_index_, 0, static_cast<int>(element.pins.size()) - 1);
            element.pins[static_cast<std::size_t>(pin_index_)] = std::move(*pin);
        }
        try {
            write_plan(plan->path, element, true);
        } catch (const std::exception& error) {
            report_save_failure(plan->path, error);
            return;
        }
    }
    refresh_test_plan_pin(0);
}

void MainWindow::open_test_plan_from_file() {
    if (plan_writing_) {
        return;
    }
    WithoutSound guard(*this);
    if (!pair_delivered_) {
        return;
    }
    // Nothing chosen: the plan, its path and the main area stay as they were.
    const std::optional<QString> chosen = choose_plan_file(false);
    if (!chosen || !get_path_and_element(chosen, true)) {
        return;
    }
    refresh_test_plan_pin(0);
}

void MainWindow::refresh_test_plan_pin(int index_diff) {
    WithoutSound guard(*this);
    std::optional<PlanLocation> plan = get_path_and_element();
    if (!plan) {
        refresh_main_area();
        return;
    }
    if (!plan->element || plan->element->pins.empty()) {
        file_not_found_ = true;
        refresh_main_area();
        return;
    }
    file_not_found_ = false;
    const std::vector<core::Pin>& pins = plan->element->pins;
    const int count = static_cast<int>(pins.size());
    pin_index_ = std::clamp(pin_index_ + index_diff, 0, count - 1);
    const core::Pin& pin = pins[static_cast<std::size_t>(pin_index_)];
    comment_pin_ = pin.comment ? QString::fromStdString(*pin.comment) : QString();

    const std::optional<core::Measurement> measurement = _get_reference_measurement_for_pin(pin);
    pin_status_.clear();
    test_curve_override_.reset();
    if (!measurement) {
        pin_status_ = t("У этого пина нет измерения");
    } else {
        test_curve_override_ = measurement->ivc;
    }
    refresh_main_area();
    test_plan_ui_refresh(pin_index_, count, pin_index_ > 0, pin_index_ < count - 1, true);
    if (pin_index_ == 0 || pin_index_ == count - 1) {
        scroller_.stop();
    }
    if (measurement) {
        try {
            apply_pin_settings(*measurement);
        } catch (const KeyError&) {
            test_curve_override_.reset();
            pin_status_ = t("Режим измерения этого пина не поддерживается");
            refresh_main_area();
        }
    }
    _set_comment(comment_pin_);
}

void MainWindow::_create_board_with_default_pin(const QString& path) {
    std::optional<core::Pin> pin = make_pin(true);
    if (!pin) {
        return;
    }
    core::Element element({std::move(*pin)});
    write_plan(path, element, false);
}

void MainWindow::update_plan_name(const QString& file_name) {
    const QString shortened = get_shortened_name(file_name, PLAN_NAME_LENGTH);
    label_plan_name_test_plan_->setText(shortened);
    label_plan_name_write_plan_->setText(shortened);
}

void MainWindow::report_save_failure(const QString& path, const std::exception& error) {
    file_not_found_ = true;
    TARVEL_LOG_ERROR(QStringLiteral("Failed to save test plan %1: %2")
                         .arg(path, QString::fromStdString(error.what())));
    refresh_main_area();
    inform(t("Не удалось сохранить план тестирования. Сохранённые ранее данные не изменены."));
}

// Outside events

void MainWindow::handle_pedal_change(bool high) {
    WithoutSound guard(*this);
    switch (tab_widget->currentIndex()) {
        case 0:
            set_external_freeze_state(high ? appcore::CurveState::FROZEN
                                           : appcore::CurveState::NORMAL);
            break;
        case 1:
            // A press while the last save is still being written is not a second save.
            if (high && !plan_writing_) {
                save_test_plan_to_file();
                next_pin_timer_.start();
            }
            break;
        case 2:
            if (high) {
                refresh_test_plan_pin(1);
            }
            break;
        default:
            break;
    }
}

void MainWindow::on_flash_connected(const QStringList& boards) {
    if (plan_writing_) {
        QTimer::singleShot(50, this, [this, boards] { on_flash_connected(boards); });
        return;
    }
    const std::optional<QString> selected = _select_board_name(boards);
    if (selected) {
        const std::optional<QString> location = file_manager_->get_reference_path();
        if (location) {
            const QString path = QDir(*location).filePath(*selected);
            if (!QFileInfo::exists(path)) {
                try {
                    _create_board_with_default_pin(path);
                } catch (const std::exception& error) {
                    report_save_failure(path, error);
                }
            }
        }
    }
    board_name_ = selected.value_or(QString::fromLatin1(DEFAULT_BOARD_NAME));
    pin_index_ = 0;
    board_.update_board();
    if (tab_ == TabName::TEST_PLAN_TAB) {
        switch_test_plan_tab();
    } else if (tab_ == TabName::WRITE_PLAN_TAB) {
        switch_write_plan_tab();
    }
    file_not_found_ = false;
    refresh_main_area();
}

void MainWindow::on_flash_disconnect() {
    Q_EMIT force_close_dialog_signal();
    board_.update_board();
    if (is_compare_tab(tab_)) {
        return;
    }
    file_not_found_ = true;
    refresh_main_area();
    _set_score(std::nullopt);
    test_plan_ui_refresh(0, 0, false, false, false);
}

// Screenshots

QImage MainWindow::_make_screenshot() {
    return grab().toImage();
}

void MainWindow::make_screenshot() {
    WithoutSound guard(*this);
    const QImage image = _make_screenshot();
    std::optional<QString> path;
    try {
        path = file_manager_->get_next_screenshot_file_name();
    } catch (const std::exception& error) {
        TARVEL_LOG_ERROR(QString::fromStdString(error.what()));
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
    const int answer = show_message(
        QStringLiteral("Tarvel K2"),
        t("Файл плана тестирования не соответствует требуемому формату. Нажмите ОК, чтобы "
          "удалить текущий файл и создать новый. Чтобы сохранить текущую версию файла, "
          "извлеките накопитель и воспользуйтесь ПК."),
        QString(), QString(), QMessageBox::Warning, false, true);
    return answer == 0;
}

void MainWindow::inform(const QString& message) {
    show_message(QStringLiteral("Tarvel K2"), message);
}

std::optional<QString> MainWindow::_select_board_name(const QStringList& boards) {
    BoardDialog dialog(boards, x(), y(), width(), height(), hide_cursor_, this);
    connect(this, &MainWindow::force_close_dialog_signal, &dialog, &BoardDialog::force_close);
    dialog.exec();
    return dialog.selected_board();
}

}  // namespace tarvel::app
