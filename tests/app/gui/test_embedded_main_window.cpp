// The instrument's touch window on screen, driven by touch: the mode and freeze buttons, the
// sound switch, the plan tabs that follow the flash drive, and arrows held to walk the pins.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>

#include "app/filemanager/file_manager.h"
#include "app/gui/embedded/embedded_main_window.h"
#include "app/oscilloscope/measuring_metatypes.h"
#include "appcore/results/results_recorder.h"
#include "keyboard/keyboard_dialog.h"
#include "keyboard/language_keyboard.h"
#include "tests/app/gui/plan_work.h"
#include "viewer/viewer.h"

namespace tarvel::app {
namespace {

using test::wait_for_plan_work;

// Drives the real embedded window with simulated taps and curves and checks its buttons, labels
// and state. The fixture builds the window over a file manager rooted in a temporary directory,
// and deliver stands in for the instrument. Tests that need a plan call write_plan, which leaves
// the window on the last pin, and then switch tabs. Plan work outlasts the tap that starts it, so
// wait_for_plan_work has to follow before pins or labels are read. The window subclass silences
// sound, messages and the report question, which would otherwise interrupt a run.
class ScriptedEmbeddedWindow : public EmbeddedMainWindow {
  public:
    using EmbeddedMainWindow::EmbeddedMainWindow;
    using MainWindow::tab_widget;

  protected:
    void play_sound(const QString&) override {}
    void inform(const QString&) override {}
    bool ask_save_report(const QString&) override { return false; }
};

// Samples one sine period of 4 V amplitude at 50 points. Dividing by 49 makes the last point close
// the loop at about 0 V, where the first began. Current follows Ohm's law: at 1000 ohms the peak
// is about 0.004 A.
core::IVCurve resistor_curve(double ohms) {
    std::vector<double> currents, voltages;
    for (int k = 0; k < 50; ++k) {
        const double v = 4.0 * std::sin(2.0 * M_PI * k / 49);
        voltages.push_back(v);
        currents.push_back(v / ohms);
    }
    return core::IVCurve(std::move(currents), std::move(voltages));
}

class EmbeddedWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registered before any window exists, so that signals and spies can carry the measuring
        // types from the start.
        register_measuring_metatypes();
        ASSERT_TRUE(dir_.isValid());
        make_window(settings());
    }

    // Returned by value, so a test can change one field and build another window from the copy.
    // The frequency is left at its default, which the mode test expects to be 100 Hz.
    static MainWindowSettings settings() {
        MainWindowSettings s;
        s.enable_sound = true;
        s.enable_sound_support = true;
        s.score_threshold = 0.15;
        s.screenshots_show_save_as_dialog = false;
        s.current = appcore::Current::CURRENT_2_5MA;
        s.voltage = appcore::Voltage::VOLTAGE_5V;
        return s;
    }

    // Plans and screenshots go to the fallback directory without dialogs.
    void make_window(const MainWindowSettings& s) {
        // The old window goes first because it holds a raw pointer to the file manager replaced on
        // the next line.
        window_.reset();
        files_ =
            std::make_unique<FileManager>(QStringLiteral("Reference"), QStringLiteral("Tarvel K"),
                                          std::nullopt, dir_.path(), false);
        window_ = std::make_unique<ScriptedEmbeddedWindow>(files_.get(), nullptr, s);
        window_->resize(800, 480);
        window_->show();
        // Taps are sent to widgets on screen, so the window has to be exposed before a test uses
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // A wrong object name is reported by name here. Where a button is meant to be absent, use
    // findChild directly, as this check would fail.
    QPushButton* button(const char* name) const {
        auto* found = window_->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Returns the raw text, so for rich-text labels the expected string must include the markup.
    QString label(const char* name) const {
        return window_->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    void tap(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // The curves are sent with the window's own current modes, so they match whatever mode the
    // test has chosen. The two resistances differ by a tenth, which keeps the two curves distinct.
    void deliver() {
        for (int i = 0; i < 3; ++i) {
            window_->set_curves(resistor_curve(1000.0), resistor_curve(1100.0),
                                window_->frequency(), window_->voltage(), window_->current());
        }
    }
    // A plan of `pins` pins, written in the write-plan tab; the window shows its last pin.
    void write_plan(int pins) {
        // Curves come before the tab switch so that the first pin has something to hold.
        deliver();
        window_->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
        wait_for_plan_work(*window_);
        ASSERT_FALSE(window_->file_not_found());
        // The plan starts with one pin, so one tap fewer than the pins wanted is needed:
        // write_plan(12) taps 11 times and ends on index 11.
        for (int i = 1; i < pins; ++i) {
            tap("push_button_new_point_write_plan");
            wait_for_plan_work(*window_);
        }
        ASSERT_EQ(window_->pin_index(), pins - 1);
    }

    // Members are destroyed in reverse order: first the window, then the file manager it points
    // to, and last the directory that both write into.
    QTemporaryDir dir_;
    std::unique_ptr<FileManager> files_;
    std::unique_ptr<ScriptedEmbeddedWindow> window_;
};

TEST_F(EmbeddedWindow, ModeButtonsAreExclusiveAndSendTheMode) {
    EXPECT_TRUE(button("push_button_frequency_100hz")->isChecked());
    EXPECT_TRUE(button("push_button_voltage_5v")->isChecked());
    EXPECT_TRUE(button("push_button_current_2_5ma")->isChecked());
    // The spies start after the window is built, so they count signals caused by the taps and none
    // from its setup.
    QSignalSpy frequencies(window_.get(), &MainWindow::frequency_changed);
    QSignalSpy voltages(window_.get(), &MainWindow::voltage_changed);
    QSignalSpy currents(window_.get(), &MainWindow::current_changed);

    tap("push_button_frequency_1khz");
    tap("push_button_voltage_12v");
    tap("push_button_current_250ua");
    EXPECT_EQ(window_->frequency(), appcore::Frequency::FREQUENCY_1KHZ);
    EXPECT_EQ(window_->voltage(), appcore::Voltage::VOLTAGE_12V);
    EXPECT_EQ(window_->current(), appcore::Current::CURRENT_250UA);
    EXPECT_FALSE(button("push_button_frequency_100hz")->isChecked());
    EXPECT_FALSE(button("push_button_voltage_5v")->isChecked());
    EXPECT_FALSE(button("push_button_current_2_5ma")->isChecked());
    ASSERT_EQ(frequencies.size(), 1);
    // at(0).at(0) is the first argument of the first signal; the spy stores it as a QVariant,
    // hence the conversion back to the enum.
    EXPECT_EQ(frequencies.at(0).at(0).value<appcore::Frequency>(),
              appcore::Frequency::FREQUENCY_1KHZ);
    EXPECT_EQ(voltages.size(), 1);
    EXPECT_EQ(currents.size(), 1);

    // A second tap on the chosen mode keeps it; nothing is sent.
    tap("push_button_frequency_1khz");
    EXPECT_TRUE(button("push_button_frequency_1khz")->isChecked());
    EXPECT_EQ(frequencies.size(), 1);
}

// Covers the two ways to freeze together: a button toggles its own curve, while the pedal
// overrides both and on release gives back the state each had before.
TEST_F(EmbeddedWindow, FreezeButtonsAndThePedalsFreeze) {
    tap("push_button_freeze_curve_a");
    EXPECT_EQ(window_->reference_curve_state(), appcore::CurveState::FROZEN);
    EXPECT_EQ(window_->test_curve_state(), appcore::CurveState::NORMAL);
    tap("push_button_freeze_curve_b");
    // The second tap undoes the first, so B enters the pedal part unfrozen while A is frozen. The
    // different states show whether release restores each one separately.
    tap("push_button_freeze_curve_b");
    EXPECT_EQ(window_->test_curve_state(), appcore::CurveState::NORMAL);
    EXPECT_FALSE(button("push_button_freeze_curve_b")->isChecked());

    // The pedal in the compare tab freezes both and locks the buttons until it is released.
    window_->handle_pedal_change(true);
    for (const char* name : {"push_button_freeze_curve_a", "push_button_freeze_curve_b"}) {
        EXPECT_FALSE(button(name)->isEnabled()) << name;
        EXPECT_TRUE(button(name)->isChecked()) << name;
    }
    // The button is locked, so this tap must be lost. Had it toggled A, the curve would come back
    // unfrozen after the release.
    tap("push_button_freeze_curve_a");
    window_->handle_pedal_change(false);
    EXPECT_TRUE(button("push_button_freeze_curve_a")->isEnabled());
    EXPECT_TRUE(button("push_button_freeze_curve_a")->isChecked());
    EXPECT_FALSE(button("push_button_freeze_curve_b")->isChecked());
    EXPECT_EQ(window_->reference_curve_state(), appcore::CurveState::FROZEN);
    EXPECT_EQ(window_->test_curve_state(), appcore::CurveState::NORMAL);
}

// Without a drive the screenshot goes to the fallback place, and a notice that goes by
// itself says where; no file dialog opens.
TEST_F(EmbeddedWindow, AScreenshotSaysWhereItWent) {
    deliver();
    tap("push_button_save_image");
    // The directory is new for each test, so numbering starts at 0.
    const QString saved = QDir(dir_.path()).filePath("Tarvel K/screen_0.png");
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    auto* notice = window_->findChild<QLabel*>("screen_notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().endsWith(QFileInfo(saved).absoluteFilePath()))
        << notice->text().toStdString();
    // Nothing is tapped here: the notice has to disappear by its own timer, within ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, 10000));
}

// Two properties are kept apart: whether sound is switched on, which the checked state shows, and
// whether it is supported, which decides if the button can be used.
TEST_F(EmbeddedWindow, TheSoundButtonShowsTheSwitchEvenWithoutSupport) {
    tap("push_button_sound_enable");
    EXPECT_FALSE(window_->enable_sound());
    tap("push_button_sound_enable");
    EXPECT_TRUE(window_->enable_sound());

    MainWindowSettings s = settings();
    // Sound stays switched on in these settings, so the button of the new window must be disabled
    // and still checked.
    s.enable_sound_support = false;
    make_window(s);
    EXPECT_FALSE(button("push_button_sound_enable")->isEnabled());
    EXPECT_TRUE(button("push_button_sound_enable")->isChecked());
}

TEST_F(EmbeddedWindow, PlanTabsFollowTheDrive) {
    write_plan(2);
    EXPECT_EQ(label("zp_label_num"), "2<span style=\" font-size:12pt;\">/2</span>");
    // Withdrawing permission for screenshots also closes both plan tabs and clears their pin
    // numbers, so no stale position stays visible. Allowing it again reopens them.
    window_->set_screenshots_allowed(false);
    EXPECT_FALSE(window_->findChild<QWidget*>("tab_write_plan")->isEnabled());
    EXPECT_FALSE(window_->findChild<QWidget*>("tab_test_plan")->isEnabled());
    EXPECT_FALSE(button("push_button_save_image")->isEnabled());
    EXPECT_TRUE(label("zp_label_num").isEmpty());
    EXPECT_TRUE(label("tp_label_num").isEmpty());
    window_->set_screenshots_allowed(true);
    EXPECT_TRUE(window_->findChild<QWidget*>("tab_write_plan")->isEnabled());
    EXPECT_TRUE(window_->findChild<QWidget*>("tab_test_plan")->isEnabled());
    EXPECT_TRUE(button("push_button_save_image")->isEnabled());

    // A pulled drive: the hint names what this window can do, and it has no open button.
    window_->on_flash_disconnect();
    wait_for_plan_work(*window_);
    // The hint must mention the drive and must not tell the operator to open a file, since this
    // window has no button for that.
    EXPECT_TRUE(label("label_FileNotFound").contains(QStringLiteral("накопитель")));
    EXPECT_FALSE(label("label_FileNotFound").contains(QStringLiteral("Откройте")));
    EXPECT_EQ(window_->findChild<QPushButton*>("push_button_open_file_write_plan"), nullptr);
}

TEST_F(EmbeddedWindow, TheTestTabShowsThePinOfAllPins) {
    write_plan(12);
    window_->tab_widget->setCurrentIndex(index_of_tab(TabName::TEST_PLAN_TAB));
    wait_for_plan_work(*window_);
    // Twelve pins leave the plan on index 11, and nine steps back give index 2, shown as 3 of 12.
    // That pin is neither first nor last, so both arrows must stay enabled.
    for (int i = 0; i < 9; ++i) {
        tap("push_button_left_test_plan");
        wait_for_plan_work(*window_);
    }
    ASSERT_EQ(window_->pin_index(), 2);
    EXPECT_EQ(label("tp_label_num"), "3<span style=\" font-size:12pt;\">/12</span>");
    EXPECT_TRUE(button("push_button_left_test_plan")->isEnabled());
    EXPECT_TRUE(button("push_button_right_test_plan")->isEnabled());
    // The test tab applies each pin's modes and locks the mode buttons.
    EXPECT_FALSE(button("push_button_frequency_1hz")->isEnabled());
}

// A tapped "Добавить эталон" keeps the live curve as a good board of the pin and counts it.
TEST_F(EmbeddedWindow, TappedAddGoodBoardCountsThePinsGoodBoards) {
    write_plan(1);
    tap("push_button_save_write_plan");
    wait_for_plan_work(*window_);
    // Saving the pin's reference does not count as a good board; the counter starts at 0
    // afterwards.
    EXPECT_EQ(label("label_learnt_samples_write_plan"), "Эталонов: 0");
    // Both taps use the curve delivered in write_plan. An identical curve is added again, not
    // merged, so the count reaches 2.
    for (int i = 0; i < 2; ++i) {
        tap("push_button_add_good_board_write_plan");
        wait_for_plan_work(*window_);
    }
    EXPECT_EQ(label("label_learnt_samples_write_plan"), "Эталонов: 2");
    // The label alone could be wrong, so the samples are also counted in the plan itself.
    const std::optional<core::Element> element = window_->plan_session().element();
    ASSERT_TRUE(element.has_value());
    EXPECT_EQ(element->pins.at(0).learnt_samples.size(), 2u);
}

// "Новая плата" asks for the board's label on the on-screen keyboard.
TEST_F(EmbeddedWindow, ANewBoardTakesItsLabelFromTheOnScreenKeyboard) {
    write_plan(2);
    appcore::results::ResultsRecorder recorder(
        appcore::results::parse_results_url("sqlite:" + dir_.filePath("results.sqlite")),
        dir_.filePath("spool"), QStringLiteral("bench-1"));
    // With a recorder set, entering the test tab begins a board test at once. That unlabelled walk
    // is the first of the two records expected below.
    window_->set_results_recorder(&recorder);
    window_->tab_widget->setCurrentIndex(index_of_tab(TabName::TEST_PLAN_TAB));
    wait_for_plan_work(*window_);

    // The keyboard is answered once it is up: "4711" typed, then OK.
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&typist] {
        auto* keyboard = qobject_cast<keyboard::KeyboardDialog*>(QApplication::activeModalWidget());
        if (keyboard == nullptr) {
            return;
        }
        // Stopped before answering, so that a later tick cannot answer a second time. It also
        // leaves a trace that the keyboard did appear.
        typist.stop();
        EXPECT_GE(keyboard->width(), 800);
        keyboard->line_edit()->setText(QStringLiteral("4711"));
        // The keyboard may open in either language, and each layout has its own OK key; the
        // visible one is pressed.
        keyboard::LanguageKeyboard* keys = keyboard->english_keyboard()->isVisible()
                                               ? keyboard->english_keyboard()
                                               : keyboard->russian_keyboard();
        keys->key(QStringLiteral("btn_ok"))->click();
    });
    typist.start(10);
    // Must be in place before the tap, because asking for a new board already ends and records the
    // running one.
    QSignalSpy recorded(&recorder, &appcore::results::ResultsRecorder::board_test_recorded);
    tap("push_button_new_board_test_plan");
    // A timer still running would mean that the tap returned without a keyboard having been
    // answered.
    EXPECT_FALSE(typist.isActive());
    ASSERT_TRUE(window_->board_test_running());
    // Gives the new walk a pair of its own before it is finished.
    deliver();
    tap("push_button_finish_test_plan");
    // The board walked before "Новая плата" first, then the new one.
    ASSERT_TRUE(QTest::qWaitFor([&recorded] { return recorded.size() == 2; }, 30000));
    // Index 1 is the second signal. It carries the board test as a shared pointer to const, so the
    // label is read from the record itself.
    EXPECT_EQ(recorded[1][0].value<std::shared_ptr<const appcore::results::BoardTest>>()->board,
              "4711");
}

// A tap on a tab switches the window's tab; indices of no tab change nothing.
TEST_F(EmbeddedWindow, TappedTabsSwitchTheWindowsTab) {
    deliver();
    const std::vector<TabName> tabs = {TabName::COMPARE_TAB, TabName::WRITE_PLAN_TAB,
                                       TabName::TEST_PLAN_TAB, TabName::SETTING_TAB};
    QTabBar* bar = window_->tab_widget->tabBar();
    // Visits all four tabs, including a jump back to the first, and ends on index 2. The next loop
    // relies on that end, expecting the test tab to stay current.
    for (int index : {1, 2, 3, 0, 2}) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        EXPECT_EQ(window_->current_tab(), tabs[static_cast<size_t>(index)]) << index;
    }
    // These are the values just outside the valid range of 0 to 3: Qt uses -1 for no current tab,
    // and 4 is one past the last.
    for (int index : {-1, 4}) {
        window_->handle_tab_changed(index);
        EXPECT_EQ(window_->current_tab(), TabName::TEST_PLAN_TAB) << index;
    }
}

// A tap moves one pin; a held arrow moves at once and then ever faster until released.
TEST_F(EmbeddedWindow, HeldArrowsRepeatUntilReleased) {
    write_plan(40);
    window_->tab_widget->setCurrentIndex(index_of_tab(TabName::TEST_PLAN_TAB));
    wait_for_plan_work(*window_);
    // From the last pin, index 39, one tap must move exactly one pin, to 38.
    tap("push_button_left_test_plan");
    wait_for_plan_work(*window_);
    EXPECT_EQ(window_->pin_index(), 38);
    // To the first pin and hold the right arrow from there.
    for (int i = 0; i < 38; ++i) {
        // Steps back through the window directly instead of tapping, so the arrow's hold timing
        // plays no part in reaching the first pin.
        window_->refresh_test_plan_pin(-1);
        wait_for_plan_work(*window_);
    }
    ASSERT_EQ(window_->pin_index(), 0);

    // Pins 2, 4, 7 are shown at 0, 1 and 1.5 s of holding.
    QPushButton* right = button("push_button_right_test_plan");
    QTest::mousePress(right, Qt::LeftButton);
    // Read straight after the press, with no event loop run in between: the first move has to
    // happen at once, so the list begins with index 1.
    std::vector<int> shown = {window_->pin_index()};
    QElapsedTimer clock;
    clock.start();
    // Polling every 10 ms is far finer than the half second between the last two moves, so none is
    // missed. The wait also lets the timers run, and the 5 s limit turns a missing repeat into a
    // failed comparison, not an endless loop.
    while (shown.size() < 3 && clock.elapsed() < 5000) {
        QTest::qWait(10);
        if (window_->pin_index() != shown.back()) {
            shown.push_back(window_->pin_index());
        }
    }
    QTest::mouseRelease(right, Qt::LeftButton);
    // The steps grow by one pin each time: 0 to 1, 1 to 3, 3 to 6, which are pins 2, 4 and 7 on
    // screen.
    EXPECT_EQ(shown, std::vector<int>({1, 3, 6}));
    // Release has to stop the repetition itself, otherwise the window would go on walking through
    // the plan.
    EXPECT_FALSE(window_->scroller().is_scrolling());
}

}  // namespace
}  // namespace tarvel::app
