// Journeys through the desktop window: live compare, mode changes, freezing, the device
// status and the main area.

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>

#include "tests/app/gui/window_fixture.h"
#include "tests/support/test_support.h"
#include "viewer/ivc_viewer.h"

namespace tarvel::app::test {
namespace {

using LiveCompare = WindowFixture;

// Drives a whole window the way a user and a measurer would: curves are handed in, controls
// clicked, and labels, plot, signals and sounds read back. The tests first get a pair drawn with
// deliver_drawn; deliver then hands over a single pair, which matters because the window skips
// pairs after a mode change. Curves of different lengths tell which pair is on the plot. The
// fixture's window records its sounds in `played`, and make_window replaces that window when a
// test needs other settings.
TEST_F(LiveCompare, DrawsBothCurvesScoresThemAndStepsTheThreshold) {
    const core::IVCurve reference = resistor_curve(2000.0);
    deliver_drawn(reference, reference);
    EXPECT_EQ(plot_curve(0)->length(), 100);
    EXPECT_EQ(plot_curve(1)->length(), 100);
    ASSERT_TRUE(window->score().has_value());
    EXPECT_LT(*window->score(), 0.15);
    EXPECT_TRUE(score_label().contains("#73d216")) << score_label().toStdString();
    // 5 V and 2.5 mA: the table's half-ranges.
    EXPECT_DOUBLE_EQ(window->ivc_viewer()->plot()->x_scale(), 6.0);
    EXPECT_DOUBLE_EQ(window->ivc_viewer()->plot()->y_scale(), 1.5);

    deliver(reference, resistor_curve(200.0));
    ASSERT_TRUE(window->score().has_value());
    EXPECT_GE(*window->score(), 0.15);
    EXPECT_TRUE(score_label().contains("#cc0000"));
    EXPECT_FALSE(window->played.isEmpty());

    window->tab_widget->setCurrentIndex(index_of_tab(TabName::SETTING_TAB));
    auto* plus = widget<QPushButton>("push_button_score_threshold_plus");
    auto* minus = widget<QPushButton>("push_button_score_threshold_minus");
    auto* value = widget<QLabel>("label_score_threshold_value");
    EXPECT_EQ(value->text(), "15%");
    // From 15% in steps of 5%, 17 clicks reach 100%.
    for (int i = 0; i < 17; ++i) {
        QTest::mouseClick(plus, Qt::LeftButton);
    }
    EXPECT_EQ(value->text(), "100%");
    EXPECT_FALSE(plus->isEnabled());
    // 20 clicks are enough to reach 0%; the other five land on a disabled button and change
    // nothing.
    for (int i = 0; i < 25; ++i) {
        QTest::mouseClick(minus, Qt::LeftButton);
    }
    EXPECT_EQ(value->text(), "0%");
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_TRUE(plus->isEnabled());
}

// No aplay on the search path, or one that fails (a machine without a sound card): the
// score is shown as usual, sound support goes off with one log line, the control shows it.
TEST_F(LiveCompare, ASoundThatCannotBePlayedSwitchesSoundOffAndKeepsTheScore) {
    // The search path belongs to the whole process, so it is saved here and put back after each
    // case.
    const QByteArray saved_path = qgetenv("PATH");
    const struct {
        const char* name;
        const char* aplay;  // the script on the path, or none
        const char* reason;
    } cases[] = {
        {"no aplay", nullptr, "Cannot start aplay: "},
        {"aplay fails",
         "#!/bin/sh\necho 'aplay: main:831: audio open error: No such device' >&2\nexit 1\n",
         "aplay ended with status 1: aplay: main:831: audio open error: No such device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, since the case before has switched sound support off for
        // good in its own.
        make_window();
        window->play_for_real = true;
        // This directory becomes the entire search path, so an aplay installed on the machine
        // cannot be found. The script still runs, as it names /bin/sh in full and uses only
        // commands built into the shell.
        QTemporaryDir bin;
        if (c.aplay != nullptr) {
            QFile script(bin.filePath("aplay"));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(c.aplay);
            // Closing writes the script out before it is started; the permissions below then make
            // it executable.
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin.path()));
        const QString log = tarvel::test::capture_stderr([&] {
            deliver_drawn(resistor_curve(2000.0), resistor_curve(200.0));
            // The failure is reported later, through the event loop, so the test waits for it
            // instead of checking at once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->enable_sound_support(); }, 5000));
            // A second pair that would sound again: with support already off it must not add
            // another log line, hence the count of 1 below.
            deliver_drawn(resistor_curve(2000.0), resistor_curve(200.0));
        });
        qputenv("PATH", saved_path);
        EXPECT_TRUE(score_label().contains("#cc0000")) << score_label().toStdString();
        EXPECT_TRUE(window->score().has_value());
        EXPECT_FALSE(window->enable_sound_support());
        EXPECT_FALSE(widget<QGroupBox>("group_box_sound")->isEnabled());
        EXPECT_FALSE(widget<QCheckBox>("check_box_sound_enable")->isChecked());
        EXPECT_EQ(log.count("Sounds cannot be played, sound is switched off: "), 1)
            << log.toStdString();
        EXPECT_TRUE(log.contains(c.reason)) << log.toStdString();
        // A sound that fails must not be taken for a comparison that failed, which would cost the
        // score.
        EXPECT_FALSE(log.contains("Curves cannot be compared")) << log.toStdString();
    }
}

// A measurer that falls silent: once no pair has come for longer than the modes allow, both
// curves are grey and the plot says so; the next pair makes them live again.
TEST_F(LiveCompare, CurvesThatAreNoLongerMeasuredLookOld) {
    const core::IVCurve reference = resistor_curve(2000.0);
    deliver_drawn(reference, reference);
    // The live colours are noted first, so that the end of the test can show that exactly these
    // come back.
    const QColor reference_color = plot_curve(0)->pen().color();
    const QColor test_color = plot_curve(1)->pen().color();
    viewer::IvcViewer* plot = window->ivc_viewer()->plot();
    EXPECT_FALSE(window->stale_curves().stale());
    EXPECT_FALSE(plot->lower_text().has_value());

    // Nothing is delivered while waiting; only the passing of time can make the curves stale.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->stale_curves().stale(); }, 5000));
    EXPECT_EQ(plot_curve(0)->pen().color(), plot_curve(1)->pen().color());
    EXPECT_NE(plot_curve(0)->pen().color(), reference_color);
    EXPECT_EQ(plot->lower_text(), "Измеритель не отвечает");

    // One pair is enough to restore colours and text.
    deliver(reference, reference);
    EXPECT_FALSE(window->stale_curves().stale());
    EXPECT_EQ(plot_curve(0)->pen().color(), reference_color);
    EXPECT_EQ(plot_curve(1)->pen().color(), test_color);
    EXPECT_FALSE(plot->lower_text().has_value());

    // Each mode its own time: under a second at 100 Hz, seconds at 1 Hz.
    using appcore::Frequency;
    EXPECT_LT(StaleCurves::allowance(Frequency::FREQUENCY_100HZ), std::chrono::seconds(1));
    EXPECT_GT(StaleCurves::allowance(Frequency::FREQUENCY_1HZ), std::chrono::seconds(8));
    EXPECT_GT(StaleCurves::allowance(Frequency::FREQUENCY_1HZ),
              StaleCurves::allowance(Frequency::FREQUENCY_10HZ));
}

// Scoring switched off: no number at all, never a green "0%" that reads as a match.
TEST_F(LiveCompare, WithoutScoringTheScoreLabelShowsNoNumber) {
    MainWindowSettings s = default_settings();
    s.enable_score = false;
    // Scoring is chosen when the window is made, so the changed settings need a new one.
    make_window(s);
    EXPECT_FALSE(window->score().has_value());
    EXPECT_TRUE(score_label().contains(">-<")) << score_label().toStdString();
    // Two clearly different curves, which would give a number if they were compared.
    deliver_drawn(resistor_curve(2000.0), resistor_curve(9000.0));
    EXPECT_TRUE(score_label().contains(">-<")) << score_label().toStdString();
}

TEST_F(LiveCompare, OnlyTheReferenceCurveGivesAnEmptyScoreAndNoSound) {
    deliver_drawn(resistor_curve(2000.0), std::nullopt);
    EXPECT_FALSE(window->score().has_value());
    EXPECT_TRUE(score_label().contains(">-<"));
    EXPECT_TRUE(window->played.isEmpty());
}

TEST_F(LiveCompare, AModeChangeSkipsTheNextTwoPairs) {
    const core::IVCurve first = resistor_curve(2000.0);
    deliver_drawn(first, first);
    // The spy has to be connected before the click, or the signal would be missed.
    QSignalSpy voltage_changes(window.get(), &MainWindow::voltage_changed);
    QTest::mouseClick(widget<QRadioButton>("radio_button_voltage_12v"), Qt::LeftButton);
    ASSERT_EQ(voltage_changes.size(), 1);
    EXPECT_EQ(window->voltage(), appcore::Voltage::VOLTAGE_12V);

    // 50 points instead of 100, so the length of the drawn curve shows whether this pair or the
    // first one is on the plot.
    const core::IVCurve second = resistor_curve(1000.0, 50, 11.0);
    deliver(second, second);
    deliver(second, second);
    EXPECT_EQ(plot_curve(0)->length(), 100);
    // The scale waits together with the curves: it stays at the 5 V range until the first pair of
    // the new mode is drawn, then goes to 14.
    EXPECT_DOUBLE_EQ(window->ivc_viewer()->plot()->x_scale(), 6.0);
    deliver(second, second);
    EXPECT_EQ(plot_curve(0)->length(), 50);
    EXPECT_DOUBLE_EQ(window->ivc_viewer()->plot()->x_scale(), 14.0);
}

TEST_F(LiveCompare, FreezingKeepsACurveAndTheExternalFreezeLocksTheControls) {
    const core::IVCurve first = resistor_curve(2000.0);
    // 60 points against 100, so each length below names the curve that is drawn.
    const core::IVCurve other = resistor_curve(500.0, 60);
    deliver_drawn(first, first);
    auto* box_a = widget<QCheckBox>("check_box_freeze_curve_a");
    auto* box_b = widget<QCheckBox>("check_box_freeze_curve_b");
    QSignalSpy reference_states(window.get(), &MainWindow::reference_curve_state_changed);
    box_a->click();
    EXPECT_EQ(window->reference_curve_state(), appcore::CurveState::FROZEN);
    ASSERT_EQ(reference_states.size(), 1);
    deliver(other, other);
    EXPECT_EQ(plot_curve(0)->length(), 100);  // frozen
    EXPECT_EQ(plot_curve(1)->length(), 60);   // live

    // The pedal in the compare tab freezes both and locks the boxes.
    QSignalSpy external(window.get(), &MainWindow::external_freeze_state_changed);
    // Curve A is already frozen by its box; the pedal adds curve B on top of that.
    window->handle_pedal_change(true);
    EXPECT_EQ(external.size(), 1);
    EXPECT_EQ(window->test_curve_state(), appcore::CurveState::FROZEN);
    EXPECT_FALSE(box_a->isEnabled());
    EXPECT_TRUE(box_b->isChecked());
    deliver(first, first);
    // The delivered pair has 100 points; 60 means that B kept its last curve.
    EXPECT_EQ(plot_curve(1)->length(), 60);
    window->handle_freeze_curve_a_toggle(false);  // ignored during the freeze
    EXPECT_EQ(window->reference_curve_state(), appcore::CurveState::FROZEN);

    // Releasing the pedal restores what was set before it: A stays frozen by the user's own
    // choice, B goes live again.
    window->handle_pedal_change(false);
    EXPECT_EQ(window->reference_curve_state(), appcore::CurveState::FROZEN);
    EXPECT_EQ(window->test_curve_state(), appcore::CurveState::NORMAL);
    EXPECT_TRUE(box_a->isEnabled());
    EXPECT_TRUE(box_a->isChecked());
    EXPECT_FALSE(box_b->isChecked());
    // The second click on the box lifts the user's freeze, and the next pair is drawn.
    box_a->click();
    deliver(other, other);
    EXPECT_EQ(plot_curve(0)->length(), 60);
}

TEST_F(LiveCompare, TheMainAreaFollowsTheDeviceReports) {
    auto* version_box = widget<QGroupBox>("version_error_group_box");
    auto* status = widget<QLabel>("label_DeviceStatus");
    EXPECT_TRUE(window->ivc_viewer()->isVisible());
    EXPECT_FALSE(version_box->isVisible());

    // Both problems are reported at once; the wrong version takes the main area and hides the
    // status of the device.
    window->set_devices_correct(true, "RAVO10", "1.2.0", "0.9.1", {"1.0.0", "1.1.0"});
    window->set_devices_ready(false);
    EXPECT_TRUE(version_box->isVisible());
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(window->ivc_viewer()->isVisible());
    const QStringList lines = widget<QLabel>("label_DevNotCorrect")->text().split('\n');
    // Has to be fatal, as the lines are read by index below.
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], "Версия библиотеки RAVO10: 1.2.0");
    EXPECT_EQ(lines[2], "Версия прошивки: 0.9.1");
    // The first compatible version follows the heading on its own line; each further one takes a
    // line of its own.
    EXPECT_TRUE(lines[5].endsWith(": 1.0.0"));
    EXPECT_EQ(lines[6], "1.1.0");
    EXPECT_TRUE(lines.last().endsWith(TARVEL_SUPPORT_EMAIL));
    EXPECT_TRUE(score_label().contains(">-<"));

    window->set_devices_correct(false, "", "", "", {});
    // The device is still not ready from the report above, so clearing the version error brings up
    // the status and not yet the plot.
    EXPECT_TRUE(status->isVisible());
    window->set_devices_ready(true);
    EXPECT_TRUE(window->ivc_viewer()->isVisible());
    EXPECT_FALSE(status->isVisible());
}

TEST_F(LiveCompare, SwitchesReachTheirControls) {
    MainWindowSettings s = default_settings();
    s.debug = true;
    s.enable_sound_support = false;
    make_window(s);
    // isHidden asks only about the box itself, so the answer does not depend on whether the tab
    // that holds it is the one shown.
    EXPECT_FALSE(widget<QGroupBox>("group_box_debug")->isHidden());
    window->set_fps(24.66);
    EXPECT_EQ(widget<QLabel>("label_fps_value")->text(), "24.7");
    EXPECT_FALSE(widget<QGroupBox>("group_box_sound")->isEnabled());
    // Support switched off in the settings disables the box but leaves the user's choice checked,
    // unlike a failed playback, which also clears it.
    EXPECT_TRUE(widget<QCheckBox>("check_box_sound_enable")->isChecked());
    deliver_drawn(resistor_curve(2000.0), resistor_curve(100.0));
    EXPECT_TRUE(window->played.isEmpty());

    make_window();
    EXPECT_TRUE(widget<QGroupBox>("group_box_debug")->isHidden());
}

TEST_F(LiveCompare, CalibrationIsSilentAndSoundComesBackAfterwards) {
    QSignalSpy sound(window.get(), &MainWindow::enable_sound_changed);
    QSignalSpy calibration(window.get(), &MainWindow::auto_calibration);
    QTest::mouseClick(widget<QPushButton>("push_button_calibrate"), Qt::LeftButton);
    EXPECT_EQ(calibration.size(), 1);
    // One signal switches sound off for the calibration and one switches it on again; the order of
    // the two is checked by their arguments.
    ASSERT_EQ(sound.size(), 2);
    EXPECT_FALSE(sound[0][0].toBool());
    EXPECT_TRUE(sound[1][0].toBool());
    EXPECT_TRUE(window->enable_sound());
}

}  // namespace
}  // namespace tarvel::app::test
