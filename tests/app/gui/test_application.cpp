// Application is the program's QApplication, so this test program makes no application
// object of its own: each test constructs one from a command line.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "app/gpio/gpio_reader.h"
#include "app/gui/application.h"
#include "app/gui/embedded/embedded_main_window.h"
#include "app/gui/main_window.h"
#include "app/oscilloscope/measurer_thread.h"
#include "app/oscilloscope/oscilloscope_measurer.h"
#include "appcore/version.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/program_dir.h"
#include "forms/form_loader.h"
#include "tests/app/port_operator.h"
#include "tests/app/pseudo_terminals.h"
#include "tests/support/device_table_file.h"
#include "tests/support/test_support.h"
#include "tests/support/working_directory.h"
#include "viewer/viewer.h"

namespace tarvel::app {
namespace {

// A command line that outlives the Application made from it.
class CommandLine {
  public:
    // The texts are all stored before the first pointer is taken, so storage_ does not grow under
    // the pointers. For {"--en"} argc is 2 and pointers_ has three entries, the last being the
    // null that ends an argv and is not counted.
    explicit CommandLine(const QStringList& arguments) {
        for (const QString& a : QStringList{"tarvel-k"} + arguments) {
            storage_.push_back(a.toUtf8());
        }
        for (QByteArray& a : storage_) {
            pointers_.push_back(a.data());
        }
        pointers_.push_back(nullptr);
        argc_ = static_cast<int>(storage_.size());
    }
    // A reference, because QApplication keeps it rather than a copy and may change the count when
    // it removes options of its own. The CommandLine must therefore be declared before the
    // Application that uses it.
    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

  private:
    // Owns the bytes that pointers_ refers to; both have to stay unchanged while an Application
    // uses them.
    std::vector<QByteArray> storage_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};

// Lays out the program's run tree under `to`, leaving out the English translation.
void mirror_build_root_without_translation(const QString& to) {
    ASSERT_TRUE(test::link_run_tree(to, QStringLiteral("app/gui/super_translate_en.qm")));
}

// A channel path that names no measurer, given so that the run skips the port selection.
const QStringList NO_MEASURER = {"-a", "none"};

// State of the English translation file: as built, absent, or present with no content. The last
// two have to end the same way, in Russian with an error logged.
enum class Translation { BUILT, MISSING, EMPTY };

// One start of the program. `language` is the one expected in use, which differs from the one
// asked for when the file cannot be loaded; `log_lines` are the expected line endings, in order.
struct TranslationCase {
    QStringList arguments;
    Translation file;
    QString language;
    QStringList log_lines;
};

TEST(Application, LoadsTheTranslation) {
    const std::vector<TranslationCase> cases = {
        {{},
         Translation::BUILT,
         "ru",
         {"INFO - application.load_translation: Russian translation installed"}},
        {{"--en"},
         Translation::BUILT,
         "en",
         {"INFO - application.load_translation: English translation installed"}},
        {{"--en"},
         Translation::MISSING,
         "ru",
         {"ERROR - application.load_translation: Can not install translation!",
          "INFO - application.load_translation: Russian translation installed"}},
        {{"--en"},
         Translation::EMPTY,
         "ru",
         {"ERROR - application.load_translation: Can not install translation!",
          "INFO - application.load_translation: Russian translation installed"}},
    };
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE(c.log_lines.join(" / ").toStdString());
        QTemporaryDir program_dir;
        ASSERT_TRUE(program_dir.isValid());
        if (c.file != Translation::BUILT) {
            mirror_build_root_without_translation(program_dir.path());
            // Has to precede the Application, whose constructor looks for the translation under
            // this directory.
            core::set_program_dir(program_dir.path());
        }
        if (c.file == Translation::EMPTY) {
            // The tree was made without this file, so opening it for writing creates a new one of
            // zero length.
            QFile empty(program_dir.filePath("app/gui/super_translate_en.qm"));
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        CommandLine command_line(c.arguments + NO_MEASURER);
        // The Application lives only inside the capture below, so everything to be checked is
        // copied out of it before it is destroyed.
        QString language;
        bool english = false;
        QString yes;
        QString details;
        const QString err = test::capture_stderr([&] {
            Application app(command_line.argc(), command_line.argv());
            language = app.property("language").toString();
            english = app.settings().english;
            yes = QCoreApplication::translate("t", "Да");
            details = QCoreApplication::translate("QMessageBox", "Show Details...");
        });
        // Put back before the assertion on the number of lines: a failure there leaves the test,
        // and later tests would look for their files in a deleted temporary directory.
        core::set_program_dir(test::build_root());

        EXPECT_EQ(language, c.language);
        // The setting follows the language really in use: with --en and no usable file it is
        // false.
        EXPECT_EQ(english, c.language == "en");
        EXPECT_EQ(yes, c.language == "en" ? "Yes" : "Да");
        // Qt's own texts too, such as a message box's details button.
        EXPECT_EQ(details, c.language == "en" ? "Show Details..." : "Показать подробности...");
        QStringList lines = err.split('\n', Qt::SkipEmptyParts);
        // Keeps only what looks like a log line, with " - " between its parts, so that other
        // output on stderr does not upset the count.
        lines = lines.filter(" - ");
        ASSERT_EQ(lines.size(), c.log_lines.size()) << err.toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            // Only the end is compared; what the logger puts in front of the level is left open.
            EXPECT_TRUE(lines[i].endsWith(c.log_lines[i])) << lines[i].toStdString();
        }
    }
}

// The plan dialog and its keyboard are made only when a drive is plugged in; their forms are
// checked at start-up all the same.
TEST(Application, AMissingKeyboardFormIsAStartUpError) {
    QTemporaryDir program_dir;
    ASSERT_TRUE(program_dir.isValid());
    ASSERT_TRUE(test::link_run_tree(program_dir.path(), QStringLiteral("keyboard/keyboard_ru.ui")));
    core::set_program_dir(program_dir.path());
    CommandLine command_line(NO_MEASURER);
    // Caught by hand rather than with EXPECT_THROW, because the message has to name the form that
    // is absent. Both ways out reach the line that restores the program directory.
    try {
        Application app(command_line.argc(), command_line.argv());
        ADD_FAILURE() << "started without the keyboard's form";
    } catch (const forms::FormError& error) {
        EXPECT_NE(std::string(error.what()).find("keyboard_ru.ui"), std::string::npos)
            << error.what();
    }
    core::set_program_dir(test::build_root());
}

TEST(Application, AcceptsKnownWindowTypesInAnyCase) {
    // No option at all has to give "pc" too, and "Pc" is stored in lower case.
    for (const QStringList& arguments : {QStringList{}, QStringList{"--window=Pc"}}) {
        CommandLine command_line(arguments + NO_MEASURER);
        // Destroyed at the end of each round. Qt allows one application object at a time, so the
        // next round and the embedded one below depend on it.
        Application app(command_line.argc(), command_line.argv());
        EXPECT_EQ(app.settings().window_type, "pc");
        ASSERT_NE(app.main_window(), nullptr);
        EXPECT_TRUE(app.main_window()->windowTitle().endsWith(" - " TARVEL_VERSION));
    }
    CommandLine embedded(QStringList{"--window", "EMBEDDED"} + NO_MEASURER);
    Application app(embedded.argc(), embedded.argv());
    EXPECT_NE(qobject_cast<EmbeddedMainWindow*>(app.main_window()), nullptr);
    EXPECT_TRUE(app.main_window()->windowTitle().endsWith(" - " TARVEL_VERSION));
}

// The real program with two simulated channels: pairs are drawn and scored, and closing the
// window ends the run well within the bounded waits.
TEST(Application, DrawsLivePairsAndShutsDownWhileMeasuring) {
    CommandLine command_line({"-a", "virtual", "-b", "virtual", "--no-sound"});
    Application app(command_line.argc(), command_line.argv());
    MainWindow* window = app.main_window();
    int frames = 0;
    QObject::connect(window, &MainWindow::fps_changed, [&] {
        // Compares for equality so that the window is closed once, although further pairs may
        // still be drawn before the loop ends; hence the check for at least 20 below.
        if (++frames == 20) {
            window->close();
        }
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(app.start_app(), 0);
    // The time covers the whole run, drawing 20 pairs as well as stopping the worker.
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_GE(frames, 20);
    EXPECT_TRUE(window->score().has_value());
    // The worker thread must have ended by itself within the wait, not have been given up on.
    EXPECT_FALSE(app.thread_left_running());
}

TEST(Application, EnglishGivesAnEnglishWindow) {
    CommandLine command_line(QStringList{"--en"} + NO_MEASURER);
    Application app(command_line.argc(), command_line.argv());
    auto* tabs = app.main_window()->findChild<QTabWidget*>("tab_widget");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), "Compare");
    // The number is the tab's position in this window; the touch window in the next test has a
    // different set, with "Settings" at 3.
    EXPECT_EQ(tabs->tabText(2), "Test");
    EXPECT_EQ(app.main_window()->ivc_viewer()->plot()->axisTitle(QwtPlot::xBottom).text(),
              "Voltage (V)");
}

TEST(Application, EnglishGivesAnEnglishTouchWindow) {
    CommandLine command_line(QStringList{"--en", "--window", "embedded"} + NO_MEASURER);
    Application app(command_line.argc(), command_line.argv());
    auto* tabs = app.main_window()->findChild<QTabWidget*>("tab_widget");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), "Compare");
    EXPECT_EQ(tabs->tabText(3), "Settings");
    EXPECT_EQ(app.main_window()->findChild<QPushButton*>("push_button_freeze_curve_a")->text(),
              "Freeze A");
    EXPECT_EQ(app.main_window()->findChild<QPushButton*>("push_button_current_250ua")->text(),
              "250 µA");
    // Texts that are not on screen at this point are looked up directly. A missing entry would
    // return the Russian source text and fail the comparison.
    EXPECT_EQ(QCoreApplication::translate("t", "Проверка порта %1 из %2"),
              "Checking port %1 of %2");
    EXPECT_EQ(QCoreApplication::translate("t", "Не удаётся прочитать вход GPIO %1."),
              "Cannot read GPIO input %1.");
}

// The measuring worker's report of an error it did not expect reaches the error window.
TEST(Application, TheWorkersUnexpectedErrorsReachTheErrorWindow) {
    // Lets the error window close by itself, since no one in this test clicks it and the emit
    // below would otherwise not return.
    qputenv("TARVEL_ERROR_WINDOW_AUTOCLOSE_MS", "10");
    CommandLine command_line({"-a", "virtual"});
    Application app(command_line.argc(), command_line.argv());
    const QString err = test::capture_stderr([&] {
        // Emitted from this thread, standing in for the worker. The test runs no event loop of its
        // own, so the report must be written during the emit, before the capture ends.
        Q_EMIT app.measurer_thread()->worker()->unexpected_error(
            "Measuring failed: boom", "virtual channel A",
            std::make_exception_ptr(RuntimeError("Measuring failed: boom")));
    });
    qunsetenv("TARVEL_ERROR_WINDOW_AUTOCLOSE_MS");
    EXPECT_TRUE(err.contains("tarvel::RuntimeError: Measuring failed: boom")) << err.toStdString();
}

// A pedal input that becomes unreadable while pressed counts as released: the curves are
// live again and the freeze buttons usable.
TEST(Application, APedalThatCannotBeReadCountsAsReleased) {
    CommandLine command_line(QStringList{"--freeze-gpio", "19"} + NO_MEASURER);
    Application app(command_line.argc(), command_line.argv());
    MainWindow* window = app.main_window();
    // Plays the pressed pedal directly on the window, so no GPIO file is needed to reach the
    // frozen state.
    window->handle_pedal_change(true);
    ASSERT_EQ(window->external_freeze_state(), appcore::CurveState::FROZEN);
    // The failure is reported on stderr; capturing it keeps an expected error out of the test's
    // output. The returned text is not needed.
    test::capture_stderr(
        [&] { Q_EMIT app.gpio_readers().front()->read_failed(19, "gpio19/value: No such file"); });
    EXPECT_EQ(window->external_freeze_state(), appcore::CurveState::NORMAL);
    EXPECT_EQ(window->reference_curve_state(), appcore::CurveState::NORMAL);
    EXPECT_EQ(window->test_curve_state(), appcore::CurveState::NORMAL);
}

TEST(Application, ScreenshotsOnlyToMediaStartDisallowedWithoutADrive) {
    QTemporaryDir media;
    ASSERT_TRUE(media.isValid());
    // An empty directory stands for the place where drives are mounted, so no drive is found.
    CommandLine command_line(QStringList{"--screenshot-external-media-only",
                                         "--screenshot-external-media-path", media.path()} +
                             NO_MEASURER);
    Application app(command_line.argc(), command_line.argv());
    EXPECT_FALSE(app.main_window()->screenshots_allowed());
    // Both the window's own flag and the button the operator sees must agree from the start.
    EXPECT_FALSE(app.main_window()->findChild<QPushButton*>("push_button_save_image")->isEnabled());
}

TEST(Application, RejectsOtherWindowTypes) {
    // An unknown type, an option without its value, and an empty value. NO_MEASURER is left out,
    // so the error has to come before the port selection, which would wait for an operator.
    for (const QStringList& arguments :
         {QStringList{"--window", "tablet"}, QStringList{"--window"}, QStringList{"--window="}}) {
        CommandLine command_line(arguments);
        EXPECT_THROW(Application(command_line.argc(), command_line.argv()), ValueError)
            << arguments.join(' ').toStdString();
    }
}

TEST(Application, MalformedCommandLinesExitBeforeAnyWindow) {
    CommandLine command_line({"--s"});
    try {
        Application app(command_line.argc(), command_line.argv());
        // The parser's wish to exit arrives as an exception that carries the status, so the test
        // program survives and can check it.
        FAIL();
    } catch (const appcore::OptionParserExit& exit) {
        EXPECT_EQ(exit.status(), 2);
    }
}

// Started without channel paths, the program asks for the ports; here on pseudo-terminals
// where the RAVO10 stand-in answers on one of them.
class PortSelectionAtStart : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(work_.filePath("cur.ini")));
        // The port list is taken from the pseudo-terminals' directory instead of the real one. It
        // has to be set before the Application is made, whose constructor does the port selection.
        qputenv("TARVEL_SERIAL_DEVICE_DIR", ports_.dir().toLocal8Bit());
        // Only ttyACM0 gets a device; ttyUSB0 exists but does not answer, and so must be absent
        // from the list offered to the operator.
        table_.set_devices({{device_.toStdString(), test::table_device("RAVO10")}});
    }
    // Runs before the members are destroyed, so the variable is gone before the directory it
    // names.
    void TearDown() override { qunsetenv("TARVEL_SERIAL_DEVICE_DIR"); }

    // Runs the program until `frames` pairs were drawn; false when the window closed before.
    static bool run_frames(Application& app, int frames) {
        int drawn = 0;
        QObject::connect(app.main_window(), &MainWindow::fps_changed, [&] {
            if (++drawn == frames) {
                app.main_window()->close();
            }
        });
        // An upper bound: if pairs stop coming, the window closes after 15 seconds and the
        // function returns false instead of hanging the test.
        QTimer::singleShot(15000, app.main_window(), &QWidget::close);
        EXPECT_EQ(app.start_app(), 0);
        return drawn >= frames;
    }

    test::WorkingDirectory work_;
    test::PseudoTerminals ports_{{"ttyACM0", "ttyUSB0"}};
    // Initialised from ports_, so it must stay declared after it; members are built in the order
    // of declaration.
    QString device_ = ports_.url("ttyACM0");
    test::DeviceTableFile table_{"TARVEL_RAVO10_DEVICES"};
    test::PortOperator operator_;
};

TEST_F(PortSelectionAtStart, VirtualSimulatesBothChannels) {
    // Has to be in place before the Application, because the constructor waits for the port window
    // to be answered.
    const test::AnswerWhenApplicationExists answer(operator_, {"Virtual"});
    CommandLine command_line({"--no-sound"});
    Application app(command_line.argc(), command_line.argv());
    EXPECT_EQ(operator_.listed, QStringList({device_, "Virtual", "None"}));
    // One answer fills both paths: choosing "Virtual" for the first channel simulates the second
    // as well.
    EXPECT_EQ(app.settings().test_oscilloscope_path, "virtual");
    EXPECT_EQ(app.settings().reference_oscilloscope_path, "virtual");
    EXPECT_TRUE(run_frames(app, 5));
}

TEST_F(PortSelectionAtStart, ClosingTheWindowEndsWithoutTheMainWindow) {
    // No port is chosen; the last argument makes the operator close the window instead.
    const test::AnswerWhenApplicationExists answer(operator_, {}, true);
    CommandLine command_line({"--no-sound"});
    Application app(command_line.argc(), command_line.argv());
    bool shown = false;
    // Looks at the main window from inside the event loop, should one start at all; the check
    // after the run could miss a window that was shown and closed again.
    QTimer::singleShot(0, [&] { shown = app.main_window()->isVisible(); });
    EXPECT_EQ(app.start_app(), 0);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(app.main_window()->isVisible());
}

// The device goes to channel B's path (the first entry); the worker measures it as channel A.
// Pulled between the scan and OK, it is reported as not ready, and measured once it is back.
TEST_F(PortSelectionAtStart, ADevicePulledBeforeOkIsMeasuredOnceBack) {
    // Runs after the ports were scanned and listed but before OK is pressed, so the device is
    // offered and then found gone.
    operator_.before_ok = [this] {
        table_.update_device(device_.toStdString(), {{"unplugged", true}});
    };
    const test::AnswerWhenApplicationExists answer(operator_, {device_, "None"});
    CommandLine command_line({"--no-sound"});
    Application app(command_line.argc(), command_line.argv());
    EXPECT_EQ(app.settings().test_oscilloscope_path, device_);
    EXPECT_EQ(app.settings().reference_oscilloscope_path, "");
    bool reported_lost = false;
    // With the main window as context the lambda runs in the GUI thread although the worker emits
    // from its own, so `reported_lost` and the table are touched here by one thread.
    QObject::connect(app.measurer_thread()->worker(), &OscilloscopeMeasurer::devices_ready,
                     app.main_window(), [&](bool ready) {
                         // Plugs the device back in at the first "not ready" and ignores repeats.
                         // run_frames() can then succeed only if the worker notices the return by
                         // itself.
                         if (!ready && !reported_lost) {
                             reported_lost = true;
                             table_.update_device(device_.toStdString(), {{"unplugged", false}});
                         }
                     });
    EXPECT_TRUE(run_frames(app, 3));
    EXPECT_TRUE(reported_lost);
}

class Thrower : public QObject {
  public:
    bool event(QEvent* event) override {
        // Other events go on to QObject; moveToThread(), for one, sends an event to the object it
        // moves, and that must not throw.
        if (event->type() == QEvent::User) {
            throw RuntimeError("escaped from a handler");
        }
        return QObject::event(event);
    }
};

// Errors escaping event handlers, in the GUI thread or a worker thread, reach the error
// window in the GUI thread, and the program goes on. The window's language follows --en even
// when the English translation is missing.
TEST(Application, EscapedErrorsReachTheErrorWindowAndTheProgramGoesOn) {
    QTemporaryDir without_translation;
    ASSERT_TRUE(without_translation.isValid());
    mirror_build_root_without_translation(without_translation.path());
    core::set_program_dir(without_translation.path());
    CommandLine command_line(QStringList{"--en"} + NO_MEASURER);
    Application app(command_line.argc(), command_line.argv());
    // Restored once the constructor has tried to load the translation, so the later assertions may
    // leave the test at any point.
    core::set_program_dir(test::build_root());
    ASSERT_EQ(app.property("language").toString(), "ru");

    QThread worker_thread;
    worker_thread.start();
    Thrower in_gui, in_worker;
    // Events posted to this object are from now on handled in the worker thread, which is where
    // its exception escapes.
    in_worker.moveToThread(&worker_thread);
    QCoreApplication::postEvent(&in_gui, new QEvent(QEvent::User));

    QStringList shown;
    // Fires whenever the event loop is idle, also in the loop of the modal error window, and so
    // can answer a window that blocks the code which opened it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        EXPECT_EQ(box->thread(), app.thread());
        // English text although the program's language property is "ru": the error window goes by
        // the option, not by the translation that was loaded.
        EXPECT_TRUE(box->text().contains("An error occurred")) << box->text().toStdString();
        shown << box->informativeText();
        box->buttons().front()->click();
        // After the first window is closed: a repeat while it is open would only count.
        if (shown.size() == 1) {
            QCoreApplication::postEvent(&in_worker, new QEvent(QEvent::User));
        }
        if (shown.size() == 2) {
            poll.stop();
            // Deferred, because this handler runs inside the error window's loop, which should end
            // first. The code 7 tells this exit from an ordinary one with 0.
            QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        }
    });
    poll.start(0);
    const QString err = test::capture_stderr([&] { EXPECT_EQ(app.exec(), 7); });
    // The thread has to be finished before the locals go: destroying a running QThread aborts the
    // program.
    worker_thread.quit();
    worker_thread.wait();
    EXPECT_EQ(shown, QStringList({"escaped from a handler", "escaped from a handler"}));
    EXPECT_EQ(err.count("tarvel::RuntimeError: escaped from a handler"), 2) << err.toStdString();
}

}  // namespace
}  // namespace tarvel::app

// The logger is set up here because tests compare its lines on stderr, and the program directory
// set here is the one that tests restore after pointing it elsewhere. GoogleTest takes its own
// options out of argv first.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tarvel::core::set_logger();
    tarvel::core::set_program_dir(tarvel::test::build_root());
    return RUN_ALL_TESTS();
}
