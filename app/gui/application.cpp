/*
 * Builds the program from its command line and runs it. The constructor makes the file manager,
 * main window, GPIO readers and measurer in an order that later steps depend on; start_app shows
 * the window, starts the workers and requests the first curve pair. handle_curves then requests
 * the next pair and gives the arrived one to the window, which keeps the measuring loop going. The
 * other handlers turn worker signals into window calls. shutdown ends both threads, and
 * thread_left_running_ tells start_app that one of them outlasted its wait.
 */
#include "app/gui/application.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QScreen>
#include <cstdio>
#include <functional>
#include <map>

#include "app/configuration.h"
#include "app/error_window.h"
#include "app/filemanager/file_manager.h"
#include "app/gpio/gpio_failure_boxes.h"
#include "app/gpio/gpio_reader.h"
#include "app/gui/boarddialog/board_dialog.h"
#include "app/gui/embedded/embedded_main_window.h"
#include "app/gui/main_window.h"
#include "app/gui/main_window_rules.h"
#include "app/gui/pc/pc_main_window.h"
#include "app/list_ports.h"
#include "app/oscilloscope/measurer_thread.h"
#include "app/oscilloscope/measuring_metatypes.h"
#include "app/oscilloscope/oscilloscope_measurer.h"
#include "app/termination_signals.h"
#include "appcore/version.h"
#include "core/errors.h"
#include "core/ivmeasurer/ravo02/ravo02_device_handle.h"
#include "core/ivmeasurer/ravo10/ravo10_device_handle.h"
#include "core/log.h"
#include "core/measurementmanager/ivc_comparator.h"
#include "core/program_dir.h"

namespace tarvel::app {

namespace {

using MainWindowFactory =
    std::function<std::unique_ptr<MainWindow>(FileManager*, const MainWindowSettings&)>;

// The main window of each window type.
const std::map<QString, MainWindowFactory> MAIN_WINDOW_BY_TYPE = {
    {QStringLiteral("pc"),
     [](FileManager* files, const MainWindowSettings& settings) -> std::unique_ptr<MainWindow> {
         return std::make_unique<PcMainWindow>(files, nullptr, settings);
     }},
    {QStringLiteral("embedded"),
     [](FileManager* files, const MainWindowSettings& settings) -> std::unique_ptr<MainWindow> {
         return std::make_unique<EmbeddedMainWindow>(files, nullptr, settings);
     }},
};

// An empty slot becomes nullopt, so that handle_curves passes the window no curve for that
// channel.
std::optional<core::IVCurve> curve_of(const ChannelCurve& slot) {
    if (slot.is_empty()) {
        return std::nullopt;
    }
    return core::IVCurve(slot.currents, slot.voltages);
}

// The time between two frames of the screen, 60 Hz when it does not say.
std::chrono::microseconds frame_interval(const QScreen* screen) {
    // The bound of 1.0 also keeps a reported rate of zero out of the division below.
    const double rate =
        screen != nullptr && screen->refreshRate() > 1.0 ? screen->refreshRate() : 60.0;
    // The cast drops the fraction: 60 Hz gives 16666 microseconds, 50 Hz gives 20000.
    return std::chrono::microseconds(static_cast<std::int64_t>(1e6 / rate));
}

// A missing or broken library is reported before any window opens, naming its file.
void load_native_libraries() {
    core::ravo10::library();
    core::ravo02::library();
    // Built and dropped at once: only a failure of its construction matters here.
    const core::IVCComparator comparator;
}

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), gui_dir_(core::runtime_path(QStringLiteral("app/gui"))) {
    // There is no window yet; create_main_window calls this again with the real one.
    close_on_termination_signals(nullptr);
    // QApplication has taken its own arguments (-platform and the like) out of the list.
    settings_ = parse_command_line(arguments().mid(1), Configuration{});
    // The error window's language follows the command line, not the translation outcome.
    set_error_window_english(settings_.english);
    // Translators go in before any window is built, so that texts translated during construction
    // come out in the chosen language.
    load_translation();
    check_window_type();
    register_measuring_metatypes();
    // Signal arguments queued between threads must be known to Qt's type system, so this comes
    // before any worker is connected.
    qRegisterMetaType<ExternalMediaState>();
    load_native_libraries();

    light_workers_thread_.setObjectName(QStringLiteral("light workers"));
    light_workers_thread_.start();
    try {
        // The order matters: the window takes the file manager, the GPIO failure boxes take the
        // window as parent, and the measurer needs the chosen ports and connects to the window.
        create_file_manager();
        select_ports();
        create_main_window();
        BoardDialog::check_forms();
        create_gpio_readers();
        create_measurer();
    } catch (...) {
        // The destructor does not run when a constructor throws, and destroying a QThread that is
        // still running aborts the process, so the threads are stopped here before the exception
        // goes on.
        shutdown();
        throw;
    }
}

Application::~Application() {
    // Does nothing if the closed window or start_app has already run it.
    shutdown();
    // The window goes before the file manager it uses.
    window_.reset();
}

void Application::load_translation() {
    if (settings_.english) {
        const bool installed =
            translator_.load(gui_dir_ + QStringLiteral("/super_translate_en.qm")) &&
            installTranslator(&translator_);
        if (!installed) {
            TARVEL_LOG_ERROR(QStringLiteral("Can not install translation!"));
            // Falls back to Russian for the rest of the start: load_qt_translation and the
            // language property below both follow this flag.
            settings_.english = false;
        }
    }
    load_qt_translation();
    TARVEL_LOG_INFO(
        QStringLiteral("%1 translation installed")
            .arg(settings_.english ? QStringLiteral("English") : QStringLiteral("Russian")));
    // Holds the language really in use, which is "ru" when English was asked for but could not be
    // installed.
    setProperty("language", settings_.english ? QStringLiteral("en") : QStringLiteral("ru"));
}

// Qt's own texts, the details button of a message box among them, in the interface's
// language; its source texts are English.
void Application::load_qt_translation() {
    if (settings_.english) {
        return;
    }
    const QString dir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!qt_translator_.load(QStringLiteral("qtbase_ru"), dir) ||
        !installTranslator(&qt_translator_)) {
        // Not fatal: only Qt's own texts are affected and the start goes on.
        TARVEL_LOG_WARNING(
            QStringLiteral("Qt's own texts stay in English: no qtbase_ru in %1").arg(dir));
    }
}

// create_main_window relies on this check: it dereferences the optional window type and looks it
// up with at().
void Application::check_window_type() const {
    const QString expected = QStringLiteral("expected \"pc\" or \"embedded\"");
    if (!settings_.window_type) {
        throw ValueError(
            QStringLiteral("No window type given with --window; %1").arg(expected).toStdString());
    }
    if (MAIN_WINDOW_BY_TYPE.count(*settings_.window_type) == 0) {
        throw ValueError(QStringLiteral("Unknown window type \"%1\"; %2")
                             .arg(*settings_.window_type, expected)
                             .toStdString());
    }
}

void Application::create_file_manager() {
    // With external media only, the file manager gets no fallback path at all, so without a medium
    // it has nowhere to save. handle_media applies the same setting when it allows or forbids
    // screenshots.
    std::optional<QString> fallback;
    if (!settings_.screenshot_external_media_only) {
        fallback = settings_.screenshot_fallback_path;
    }
    file_manager_ = std::make_unique<FileManager>(
        settings_.board_directory_name, settings_.screenshot_directory_name,
        settings_.screenshot_external_media_path, fallback,
        settings_.screenshot_show_save_as_dialog);
    connect(file_manager_.get(), &FileManager::external_media_state_changed, this,
            &Application::handle_media);
    for (QObject* worker : file_manager_->lightweight_workers()) {
        add_lightweight_worker(worker);
    }
}

// Only when neither channel was given; a selection closed without OK starts nothing.
void Application::select_ports() {
    if (!settings_.reference_oscilloscope_path.isEmpty() ||
        !settings_.test_oscilloscope_path.isEmpty()) {
        return;
    }
    start_ = false;
    const QStringList paths = list_ports();
    // The first path becomes the test channel and the second the reference. With any other number
    // of paths start_ stays false, and start_app shuts down and returns 0 without showing the
    // window.
    if (paths.size() == 2) {
        start_ = true;
        settings_.test_oscilloscope_path = paths[0];
        settings_.reference_oscilloscope_path = paths[1];
    }
}

void Application::create_main_window() {
    const MainWindowSettings s = window_settings(settings_, file_manager_->external_media_state());
    // The factories receive plain pointers: the application keeps the file manager, and the
    // destructor resets the window first.
    window_ = MAIN_WINDOW_BY_TYPE.at(*settings_.window_type)(file_manager_.get(), s);
    window_->setWindowTitle(window_->windowTitle() + QStringLiteral(" - ") +
                            QString::fromLatin1(TARVEL_VERSION));
    window_->setWindowIcon(QIcon(gui_dir_ + QStringLiteral("/icon.png")));
    close_on_termination_signals(window_.get());
    recorder_ = std::make_unique<appcore::results::ResultsRecorder>(
        settings_.results_url, appcore::results::default_spool_directory(),
        appcore::results::host_instrument_name());
    // The window gets a plain pointer, and recorder_ outlives it because the destructor resets the
    // window before the members are destroyed.
    window_->set_results_recorder(recorder_.get());
    if (settings_.hide_cursor) {
        // An override cursor applies to the whole application, over the cursors set on single
        // widgets.
        setOverrideCursor(QCursor(Qt::BlankCursor));
        window_->hide_cursor();
    }
}

// The pointers stay owned by the application and must not be deleted by the caller.
std::vector<GpioReader*> Application::gpio_readers() const {
    std::vector<GpioReader*> readers;
    for (const auto& reader : gpio_readers_) {
        readers.push_back(reader.get());
    }
    return readers;
}

void Application::create_gpio_readers() {
    // Needs the finished window, which becomes the parent of the boxes.
    gpio_failure_boxes_ = std::make_unique<GpioFailureBoxes>(window_.get());
    if (settings_.pedal_gpio) {
        // Made without a parent, because Qt refuses to move an object with a parent to another
        // thread.
        auto* reader = new GpioReader(*settings_.pedal_gpio, settings_.pedal_gpio_check_frequency);
        gpio_readers_.emplace_back(reader);
        // The reader emits from the light-workers thread while the application object lives in the
        // GUI thread, so Qt queues the call and the handler may touch widgets.
        connect(reader, &GpioReader::state_changed, this, &Application::handle_pedal);
        connect(reader, &GpioReader::read_failed, this, &Application::handle_gpio_failure);
        add_lightweight_worker(reader);
    }
    if (settings_.screenshot_gpio) {
        auto* reader =
            new GpioReader(*settings_.screenshot_gpio, settings_.screenshot_gpio_check_frequency);
        gpio_readers_.emplace_back(reader);
        connect(reader, &GpioReader::state_changed, this, &Application::handle_screenshot_button);
        connect(reader, &GpioReader::read_failed, this, &Application::handle_gpio_failure);
        add_lightweight_worker(reader);
    }
}

void Application::create_measurer() {
    MeasuringEnvironment environment;
    environment.pace = settings_.readiness_pace;
    // Otherwise step_interval keeps the default of MeasuringEnvironment.
    if (environment.pace.device_paced()) {
        // Pairs faster than the screen shows them would only cost time.
        environment.step_interval = frame_interval(window_->screen());
        TARVEL_LOG_INFO(QStringLiteral("Readiness polled every %1 ms from the time the device "
                                       "should be ready; at most one pair every %2 us")
                            .arg(environment.pace.interval().count())
                            .arg(environment.step_interval.count()));
    }
    auto worker = std::make_unique<OscilloscopeMeasurer>(
        settings_.reference_oscilloscope_path, settings_.test_oscilloscope_path,
        settings_.frequency, settings_.voltage, settings_.current, nullptr, std::move(environment));
    // Taken before the move below, which leaves the unique_ptr empty; the connections still need
    // the address.
    OscilloscopeMeasurer* w = worker.get();
    measurer_ = std::make_unique<MeasurerThread>(std::move(worker));
    MainWindow* window = window_.get();

    connect(this, &Application::stop_operations, w, &OscilloscopeMeasurer::stop);
    // Starting point for the first frame rate, which therefore includes the time from here to the
    // arrival of the first pair.
    previous_frame_ = std::chrono::steady_clock::now();
    connect(this, &Application::freeze_reference_curve_changed, w,
            &OscilloscopeMeasurer::set_freeze_reference_curve);
    connect(this, &Application::freeze_test_curve_changed, w,
            &OscilloscopeMeasurer::set_freeze_test_curve);
    connect(this, &Application::measure_required, w, &OscilloscopeMeasurer::async_measure);
    connect(window, &MainWindow::auto_calibration, w,
            &OscilloscopeMeasurer::calibrate_oscilloscopes);
    connect(window, &MainWindow::current_changed, w, &OscilloscopeMeasurer::set_current);
    connect(window, &MainWindow::external_freeze_state_changed, this,
            &Application::handle_external_freeze);
    connect(window, &MainWindow::force_start, w, &OscilloscopeMeasurer::force_start_ravo);
    connect(window, &MainWindow::frequency_changed, w, &OscilloscopeMeasurer::set_frequency);
    // The measurer knows only frozen or not, so every state other than FROZEN releases the curve.
    connect(window, &MainWindow::reference_curve_state_changed, this,
            [this](appcore::CurveState state) {
                Q_EMIT freeze_reference_curve_changed(state == appcore::CurveState::FROZEN);
            });
    connect(window, &MainWindow::test_curve_state_changed, this, [this](appcore::CurveState state) {
        Q_EMIT freeze_test_curve_changed(state == appcore::CurveState::FROZEN);
    });
    connect(window, &MainWindow::voltage_changed, w, &OscilloscopeMeasurer::set_voltage);
    connect(window, &MainWindow::window_closed, this, &Application::shutdown);
    connect(w, &OscilloscopeMeasurer::curves_ready, this, &Application::handle_curves);
    connect(w, &OscilloscopeMeasurer::devices_not_correct, window,
            &MainWindow::set_devices_correct);
    connect(w, &OscilloscopeMeasurer::devices_ready, window, &MainWindow::set_devices_ready);
    connect(w, &OscilloscopeMeasurer::unexpected_error, this,
            &Application::handle_unexpected_error);
}

// Workers are plain QObjects without a common base class, so the connections go by name. A worker
// must declare start() and stop() as slots; if one is missing, Qt only prints a warning at run
// time and the worker is never started or stopped. The worker must have no parent, or the move
// fails.
void Application::add_lightweight_worker(QObject* worker) {
    worker->moveToThread(&light_workers_thread_);
    connect(this, SIGNAL(start_operations()), worker, SLOT(start()));
    connect(this, SIGNAL(stop_operations()), worker, SLOT(stop()));
    light_workers_.push_back(worker);
}

int Application::start_app() {
    // Set by select_ports when no usable pair of ports was chosen. The light-workers thread
    // already runs by now, so it has to be ended here as well.
    if (!start_) {
        shutdown();
        return 0;
    }
    // An X server without a window manager (a kiosk) ignores the window states: the window is
    // given the screen's geometry too, so that it is never larger than the screen.
    if (settings_.full_screen) {
        window_->setGeometry(window_->screen()->geometry());
        window_->showFullScreen();
    } else if (settings_.maximize_window) {
        window_->setGeometry(window_->screen()->availableGeometry());
        window_->showMaximized();
    } else {
        window_->show();
    }
    // Logs the running total once a minute, not a rate: the pairs of one minute are the difference
    // between two lines.
    if (settings_.debug) {
        connect(&pairs_report_timer_, &QTimer::timeout, this, [this] {
            TARVEL_LOG_INFO(QStringLiteral("Curve pairs delivered: %1").arg(pairs_drawn_));
        });
        pairs_report_timer_.start(std::chrono::minutes(1));
    }
    Q_EMIT start_operations();
    // The worker calibrates and applies its settings when its thread starts.
    measurer_->start();
    // Starts the measuring loop with a single request; from then on handle_curves asks for the
    // next pair each time one arrives.
    Q_EMIT measure_required();
    const int status = exec();
    if (thread_left_running_) {
        // A device call still holds the measurer thread: end the process here, before exit
        // handlers and static destructors run under it.
        std::fflush(nullptr);
        // _Exit does not flush the C streams itself, hence the call just before it.
        std::_Exit(status);
    }
    return status;
}

void Application::handle_curves(const ChannelCurve& reference, const ChannelCurve& test,
                                appcore::Frequency frequency, appcore::Voltage voltage,
                                appcore::Current current) {
    // Asked for before this pair is drawn, so that the measurer can work on the next one while the
    // window draws. Without this request the loop would stop after one pair.
    Q_EMIT measure_required();
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - previous_frame_).count();
    // The rate comes from the time between two arrivals, so it covers measuring as well as
    // drawing.
    window_->set_fps(frame_rate(seconds));
    previous_frame_ = now;
    window_->set_curves(curve_of(reference), curve_of(test), frequency, voltage, current);
    ++pairs_drawn_;
    if (!first_pair_drawn_) {
        first_pair_drawn_ = true;
        TARVEL_LOG_INFO(QStringLiteral("First curve pair drawn"));
    }
}

// The signal is used without a state, so both channels are read back from the window and sent on,
// including one that has not changed.
void Application::handle_external_freeze() {
    Q_EMIT freeze_reference_curve_changed(window_->reference_curve_state() ==
                                          appcore::CurveState::FROZEN);
    Q_EMIT freeze_test_curve_changed(window_->test_curve_state() == appcore::CurveState::FROZEN);
}

void Application::handle_media(ExternalMediaState state, const QStringList& boards) {
    TARVEL_LOG_INFO(
        QStringLiteral("External media state is %1").arg(external_media_state_name(state)));
    // With external media only, screenshots are allowed in the CONNECTED state alone; otherwise
    // they are allowed in every state, as the fallback directory can take them.
    window_->set_screenshots_allowed(state == ExternalMediaState::CONNECTED ||
                                     !settings_.screenshot_external_media_only);
    // Every state other than DISCONNECTED is passed on as connected, together with the board list.
    if (state == ExternalMediaState::DISCONNECTED) {
        window_->on_flash_disconnect();
    } else {
        window_->on_flash_connected(boards);
    }
}

void Application::handle_pedal(GpioState state) {
    // The comparison acts as an exclusive or: HIGH means pressed on a normal input, LOW means
    // pressed on an inverted one. The log line shows the raw level, not the result.
    const bool pressed = (state == GpioState::HIGH) != settings_.pedal_gpio_inverted;
    TARVEL_LOG_INFO(QStringLiteral("Pedal GPIO state changed to %1").arg(gpio_state_name(state)));
    window_->handle_pedal_change(pressed);
}

void Application::handle_screenshot_button(GpioState state) {
    const bool take = (state == GpioState::HIGH) != settings_.screenshot_gpio_inverted;
    TARVEL_LOG_INFO(QStringLiteral("Screenshot GPIO state changed to %1 =>%2 need to take a "
                                   "screenshot")
                        .arg(gpio_state_name(state), take ? QString() : QStringLiteral(" no ")));
    // The reader sends changes only, so a button held down takes one screenshot, and its release
    // takes none.
    if (take) {
        window_->make_screenshot();
    }
}

// The reader reports a lasting fault once; the box does not stop the measuring loop. An
// input that does not work counts as released, so that a pedal pulled out while pressed does
// not keep the curves frozen.
void Application::handle_gpio_failure(int pin, const QString& message) {
    TARVEL_LOG_WARNING(QStringLiteral("Cannot read GPIO %1: %2").arg(pin).arg(message));
    // An unset pedal_gpio equals no pin, so a fault of the screenshot input leaves the pedal state
    // alone.
    if (settings_.pedal_gpio == pin) {
        window_->handle_pedal_change(false);
    }
    gpio_failure_boxes_->report(pin, message);
}

// The exception travels from the measurer as an exception_ptr, which keeps its type, and goes to
// the same hook as the exceptions caught in notify.
void Application::handle_unexpected_error(const QString&, const QString& source,
                                          const std::exception_ptr& error) {
    exception_hook(error, source);
}

void Application::shutdown() {
    // Reached from the constructor's failure path, start_app, the closing window and the
    // destructor; only the first call does the work. The flag is set before the signal goes out,
    // so a nested call returns at once.
    if (shut_down_) {
        return;
    }
    shut_down_ = true;
    // Sent while both event loops may still be running, since the stop slots are reached through
    // this signal.
    Q_EMIT stop_operations();
    light_workers_.clear();
    light_workers_thread_.quit();
    // The wait is bounded so that a stuck worker cannot hang the exit. The measurer gets a wait of
    // its own below, so the two together can take up to twice THREAD_WAIT.
    if (!light_workers_thread_.wait(static_cast<unsigned long>(THREAD_WAIT.count()))) {
        TARVEL_LOG_WARNING(QStringLiteral("The light-workers thread did not end in time"));
        thread_left_running_ = true;
    }
    // Still null when the constructor failed before create_measurer.
    if (measurer_ && !measurer_->stop(THREAD_WAIT)) {
        TARVEL_LOG_WARNING(QStringLiteral("The measurer thread did not end in time"));
        thread_left_running_ = true;
    }
}

// Qt does not support exceptions passing through its event loop, so whatever an event handler
// throws is caught here and given to the hook. Qt calls this for receivers in every thread, so the
// hook can also run outside the GUI thread.
bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        exception_hook(std::current_exception());
        // Reports the event as not handled.
        return false;
    }
}

}  // namespace tarvel::app
