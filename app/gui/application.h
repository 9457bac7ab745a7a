#pragma once

// The program's toolkit application object. Its construction reads the command line, loads
// the translation and the device libraries, and builds every long-lived object: the file
// manager and its light workers in their own thread, the main window, and the measuring
// worker in the measurer thread, all wired through queued signals. start_app shows the
// window and runs the measuring loop; closing the window shuts everything down in order.
// Errors that escape an event handler are routed to the error window and the program goes on.

#include <QApplication>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "app/command_line.h"
#include "app/filemanager/external_media_state.h"
#include "app/gpio/gpio_state.h"
#include "app/oscilloscope/channel_curve.h"
#include "appcore/modes.h"
#include "appcore/results/results_recorder.h"

namespace tarvel::app {

class FileManager;
class GpioFailureBoxes;
class GpioReader;
class MainWindow;
class MeasurerThread;

class Application : public QApplication {
    Q_OBJECT

  public:
    // How long each worker thread is given to end at shutdown.
    static constexpr std::chrono::milliseconds THREAD_WAIT{10000};

    // `argc` and `argv` must outlive the object, as for any QApplication. Raises
    // appcore::OptionParserExit for -h/--help and malformed command lines, and an Error when the
    // window type is unknown or not available, a form, a sound or a device library is
    // missing.
    Application(int& argc, char** argv);
    ~Application() override;

    // The program's run; its exit status.
    int start_app();

    bool notify(QObject* receiver, QEvent* event) override;

    const DerivedSettings& settings() const { return settings_; }
    MainWindow* main_window() const { return window_.get(); }
    // The pedal's reader first, then the screenshot button's, of those configured.
    std::vector<GpioReader*> gpio_readers() const;
    FileManager* file_manager() const { return file_manager_.get(); }
    MeasurerThread* measurer_thread() const { return measurer_.get(); }
    // True when a worker thread did not end within its wait at shutdown.
    bool thread_left_running() const { return thread_left_running_; }

  Q_SIGNALS:
    void freeze_reference_curve_changed(bool frozen);
    void freeze_test_curve_changed(bool frozen);
    void measure_required();
    void start_operations();
    void stop_operations();

  private:
    void load_translation();
    void load_qt_translation();
    void check_window_type() const;
    void create_file_manager();
    void select_ports();
    void create_main_window();
    void create_gpio_readers();
    void create_measurer();
    void add_lightweight_worker(QObject* worker);

    void handle_curves(const ChannelCurve& reference, const ChannelCurve& test,
                       appcore::Frequency frequency, appcore::Voltage voltage,
                       appcore::Current current);
    void handle_media(ExternalMediaState state, const QStringList& boards);
    void handle_external_freeze();
    void handle_pedal(GpioState state);
    void handle_screenshot_button(GpioState state);
    void handle_gpio_failure(int pin, const QString& message);
    // The worker has logged the message; the error window shows the error with its trace.
    void handle_unexpected_error(const QString& message, const QString& source,
                                 const std::exception_ptr& error);
    void shutdown();

    DerivedSettings settings_;
    QString gui_dir_;
    QTranslator translator_;
    QTranslator qt_translator_;
    bool start_ = true;
    bool shut_down_ = false;
    bool thread_left_running_ = false;
    bool first_pair_drawn_ = false;
    // With --debug the log says once a minute how many pairs were drawn, for long runs.
    long pairs_drawn_ = 0;
    QTimer pairs_report_timer_;
    std::chrono::steady_clock::time_point previous_frame_;
    QThread light_workers_thread_;
    std::vector<QObject*> light_workers_;
    std::unique_ptr<FileManager> file_manager_;
    // Before the window, which hands it the boards tested: it goes after the window, writing
    // what was handed over.
    std::unique_ptr<appcore::results::ResultsRecorder> recorder_;
    std::unique_ptr<MainWindow> window_;
    std::vector<std::unique_ptr<GpioReader>> gpio_readers_;
    std::unique_ptr<GpioFailureBoxes> gpio_failure_boxes_;
    std::unique_ptr<MeasurerThread> measurer_;
};

}  // namespace tarvel::app
