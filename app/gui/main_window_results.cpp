// The main window's board tests: the board walked in the test tab is recorded, its summary
// shown, and its report saved on request.

#include <QCoreApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QPushButton>
#include <QSaveFile>

#include "app/filemanager/file_manager.h"
#include "app/gui/board_test_summary.h"
#include "app/gui/main_window.h"
#include "app/message_box.h"
#include "appcore/results/results_report.h"
#include "core/log.h"

namespace tarvel::app {

namespace {

// Every string is looked up under the one context "t", so a translation must be filed there to be
// found; without one, Qt returns the source text unchanged.
QString t(const char* text) {
    return QCoreApplication::translate("t", text);
}

// While results wait for their server, it is asked again this often.
constexpr int SYNC_INTERVAL_MS = 60000;

}  // namespace

// The recorder must not be null, since it is used at once. Each call adds its connections to those
// already made, so a second call with the same recorder would have every event handled twice. The
// first sync comes last, so that whatever it signals already finds its handlers.
void MainWindow::set_results_recorder(appcore::results::ResultsRecorder* recorder) {
    recorder_ = recorder;
    connect(recorder, &appcore::results::ResultsRecorder::board_test_recorded, this,
            [this](const std::shared_ptr<const appcore::results::BoardTest>& test) {
                board_test_recorded(*test);
            });
    connect(
        recorder, &appcore::results::ResultsRecorder::board_test_failed, this,
        [this](const std::shared_ptr<const appcore::results::BoardTest>&, const QString& reason) {
            inform(t("Проверка платы не сохранена.") + QStringLiteral("\n") + reason);
        });
    connect(recorder, &appcore::results::ResultsRecorder::waiting_changed, this,
            &MainWindow::show_results_waiting);
    // No board test was lost: the waiting ones stay spooled and are tried again.
    connect(recorder, &appcore::results::ResultsRecorder::sync_failed, this,
            [](const QString& reason) {
                TARVEL_LOG_WARNING(QStringLiteral("Waiting board tests cannot be sent: ") + reason);
            });
    // Only the interval is set here; show_results_waiting starts and stops the timer.
    sync_timer_.setInterval(SYNC_INTERVAL_MS);
    connect(&sync_timer_, &QTimer::timeout, recorder, &appcore::results::ResultsRecorder::sync);
    recorder->sync();
}

// Without both a loaded board and its path no walk begins, and the operator is not told.
void MainWindow::start_board_test(const QString& label) {
    const std::optional<core::Board>& plan = session_.board();
    if (!plan || !session_.path()) {
        return;
    }
    walk_.start(*plan, *session_.path(), label, score_threshold_);
}

// Adds the shown pair to the walk under the given pin index. The measurement takes its settings
// from the window's present modes, so a pair taken with other modes must be turned away or it
// would be stored under the wrong ones. The check for a reference curve also guards the
// dereference below.
void MainWindow::keep_shown_pair(int index) {
    if (tab_ != TabName::TEST_PLAN_TAB || !walk_.active() || !last_reference_curve_ ||
        !last_pair_has_window_modes() || session_.file_not_found() || !pin_status_.isEmpty()) {
        return;
    }
    walk_.pin_left(
        index, core::Measurement(appcore::settings_from_modes(frequency(), voltage(), current()),
                                 *last_reference_curve_));
}

void MainWindow::finish_board_test() {
    if (!walk_.active()) {
        return;
    }
    // Ending the test leaves the pin the operator is on.
    keep_shown_pair(session_.pin_index());
    // The shown pair has to be kept before this call, while the walk is still active. The walk may
    // yield no request, and then nothing is recorded.
    std::optional<appcore::results::BoardTestRequest> request = walk_.end();
    if (request && recorder_) {
        recorder_->record(std::move(*request));
    }
}

// The running test is finished before the label is asked, so cancelling the dialog starts no new
// test but does not resume the old one either.
void MainWindow::new_board() {
    finish_board_test();
    const std::optional<QString> label = ask_board_label();
    if (label) {
        // The label is captured by value because the start may run after this method has returned.
        session_.when_idle([this, label] { start_board_test(*label); });
    }
}

void MainWindow::board_test_recorded(const appcore::results::BoardTest& test) {
    if (ask_save_report(board_test_summary(test))) {
        save_board_test_report(test);
    }
}

// The file manager's name is only a proposal when the save dialog is on: the operator's choice
// replaces it, and cancelling drops it. If no name could be made, the dialog opens with an empty
// proposal; with the dialog off, the method then ends without a file.
void MainWindow::save_board_test_report(const appcore::results::BoardTest& test) {
    std::optional<QString> path;
    try {
        path = file_manager_->get_next_report_file_name();
    } catch (const std::exception& error) {
        TARVEL_LOG_ERROR(QString::fromStdString(error.what()));
    }
    if (show_save_as_dialog_) {
        const QString chosen = ask_save_file_name(t("Сохранить отчёт"), path.value_or(QString()),
                                                  QStringLiteral("HTML (*.html)"));
        path = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    }
    if (!path) {
        return;
    }
    const QByteArray page =
        appcore::report::report_html(appcore::results::comparison_of(test), test.plan_image,
                                     appcore::results::report_page_of(test))
            .toUtf8();
    QSaveFile file(*path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any of the three steps leaves an earlier report as it was. A short write counts as a
    // failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit()) {
        // Both values go into a single arg() call, so a "%2" inside the path is not taken for a
        // placeholder.
        inform(t("Не удалось сохранить отчёт.") +
               QStringLiteral("\n%1\n%2").arg(*path, file.errorString()));
        return;
    }
    FileManager::synchronize();
    TARVEL_LOG_INFO(QStringLiteral("Report saved to: %1").arg(*path));
}

// Starting a running timer restarts it, so each change of the count, say from 3 to 2, begins a
// full interval anew. At 0 the label is hidden and the timer rests.
void MainWindow::show_results_waiting(int waiting) {
    label_results_waiting_->setText(t("Ждут отправки на сервер: %1").arg(waiting));
    label_results_waiting_->setVisible(waiting > 0);
    if (waiting > 0) {
        sync_timer_.start();
    } else {
        sync_timer_.stop();
    }
}

// Dialogs

std::optional<QString> MainWindow::ask_board_label() {
    bool ok = false;
    const QString label = QInputDialog::getText(this, t("Новая плата"), t("Метка платы:"),
                                                QLineEdit::Normal, QString(), &ok);
    // An empty label that was confirmed still counts as a label; only cancelling gives none.
    return ok ? std::optional<QString>(label) : std::nullopt;
}

// Blocks until the box is closed. Any way of closing it other than the save button means no. The
// button belongs to the box, so the comparison is made while the box still exists.
bool MainWindow::ask_save_report(const QString& summary) {
    const std::unique_ptr<QMessageBox> box = create_message_box(
        QStringLiteral("Tarvel K2"), summary, QString(), QString(), QMessageBox::Information);
    // Lines of their own, and a label typed by the operator is never markup.
    box->setTextFormat(Qt::PlainText);
    QPushButton* save = box->addButton(t("Сохранить отчёт"), QMessageBox::ActionRole);
    box->exec();
    return box->clickedButton() == save;
}

}  // namespace tarvel::app
