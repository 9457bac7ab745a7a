#pragma once

// The real desktop window on screen (offscreen platform or Xvfb) with a real file manager
// over temporary directories, for the window tests and the window benchmarks. Only the
// operator's answers are scripted: file dialogs, the question about an unreadable plan, the
// plan dialog; sounds are recorded instead of played.

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>

#include "app/filemanager/file_manager.h"
#include "app/gui/pc/pc_main_window.h"

namespace tarvel::app::test {

class ScriptedWindow : public PcMainWindow {
  public:
    using PcMainWindow::PcMainWindow;

    QStringList played;
    bool play_for_real = false;        // through the player, aplay and all
    std::deque<QString> save_answers;  // "" cancels
    std::deque<QString> open_answers;
    bool replace_unreadable = false;
    bool real_questions = false;  // the question about an unreadable plan is shown
    int replace_questions = 0;
    QStringList informed;
    std::optional<QString> board_choice;
    QStringList dialog_starts;           // where each file dialog started
    std::function<void()> while_asked;   // runs while a file dialog or a message is up
    std::optional<QString> board_label;  // typed for a new board; absent cancels
    QStringList summaries;               // of the board tests recorded
    bool save_report = false;

    using MainWindow::tab_widget;

  protected:
    void play_sound(const QString& sound_name) override {
        played << sound_name;
        if (play_for_real) {
            PcMainWindow::play_sound(sound_name);
        }
    }
    QString ask_save_file_name(const QString&, const QString& start, const QString&) override {
        return answer(start, save_answers);
    }
    QString ask_open_file_name(const QString&, const QString& start, const QString&) override {
        return answer(start, open_answers);
    }
    bool confirm_replace_unreadable_plan() override {
        ++replace_questions;
        return real_questions ? PcMainWindow::confirm_replace_unreadable_plan()
                              : replace_unreadable;
    }
    void inform(const QString& message) override {
        asked();
        informed << message;
    }
    std::optional<QString> _select_board_name(const QStringList&) override {
        asked();
        return board_choice;
    }
    std::optional<QString> ask_board_label() override { return board_label; }
    bool ask_save_report(const QString& summary) override {
        summaries << summary;
        return save_report;
    }

  private:
    void asked() {
        if (while_asked) {
            while_asked();
        }
    }
    QString answer(const QString& start, std::deque<QString>& answers) {
        dialog_starts << start;
        asked();
        return take(answers);
    }
    static QString take(std::deque<QString>& answers) {
        if (answers.empty()) {
            return QString();
        }
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A closed IV loop of a resistor in series with a small offset: `points` points, amplitude
// `volts`.
inline core::IVCurve resistor_curve(double ohms, int points = 100, double volts = 4.0) {
    std::vector<double> currents, voltages;
    for (int k = 0; k < points; ++k) {
        const double v = volts * std::sin(2.0 * M_PI * k / (points - 1));
        voltages.push_back(v);
        currents.push_back(v / ohms);
    }
    return core::IVCurve(std::move(currents), std::move(voltages));
}

// The scripted window on screen over a real file manager: what the window tests and the
// window benchmarks share.
class WindowOnScreen {
  public:
    // `media_dir` set: the instrument's way, plans and screenshots placed without dialogs.
    void show_window(const QString& dir, MainWindowSettings s = default_settings(),
                     const std::optional<QString>& media_dir = std::nullopt) {
        window.reset();
        s.screenshots_show_save_as_dialog = !media_dir;
        files = std::make_unique<FileManager>(
            QStringLiteral("Reference"), QStringLiteral("Tarvel K"), media_dir, dir, !media_dir);
        window = std::make_unique<ScriptedWindow>(files.get(), nullptr, s);
        window->resize(1024, 768);
        window->show();
    }

    static MainWindowSettings default_settings() {
        MainWindowSettings s;
        s.enable_sound = true;
        s.enable_sound_support = true;
        s.score_threshold = 0.15;
        s.current = appcore::Current::CURRENT_2_5MA;
        s.voltage = appcore::Voltage::VOLTAGE_5V;
        return s;
    }

    // One delivered pair with the window's modes.
    void deliver(const std::optional<core::IVCurve>& reference,
                 const std::optional<core::IVCurve>& test) {
        window->set_curves(reference, test, window->frequency(), window->voltage(),
                           window->current());
    }
    // Enough pairs to pass any skip after a mode change.
    void deliver_drawn(const std::optional<core::IVCurve>& reference,
                       const std::optional<core::IVCurve>& test) {
        for (int i = 0; i < 3; ++i) {
            deliver(reference, test);
        }
    }

    std::unique_ptr<FileManager> files;
    std::unique_ptr<ScriptedWindow> window;
};

}  // namespace tarvel::app::test
