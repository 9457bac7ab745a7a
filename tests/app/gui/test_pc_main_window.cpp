// Journeys through the desktop window: live compare, mode changes, freezing, the device
// status and the main area.

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>

#include "tests/app/gui/window_fixture.h"

namespace tarvel::app::test {
namespace {

using LiveCompare = WindowFixture;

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
    for (int i = 0; i < 17; ++i) {
        QTest::mouseClick(plus, Qt::LeftButton);
    }
    EXPECT_EQ(value->text(), "100%");
    EXPECT_FALSE(plus->isEnabled());
    for (int i = 0; i < 25; ++i) {
        QTest::mouseClick(minus, Qt::LeftButton);
    }
    EXPECT_EQ(value->text(), "0%");
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_TRUE(plus->isEnabled());
}

// Scoring switched off: no number at all, never a green "0%" that reads as a match.
TEST_F(LiveCompare, WithoutScoringTheScoreLabelShowsNoNumber) {
    MainWindowSettings s = default_settings();
    s.enable_score = false;
    make_window(s);
    EXPECT_FALSE(window->score().has_value());
    EXPECT_TRUE(score_label().contains(">-<")) << score_label().toStdString();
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
    QSignalSpy voltage_changes(window.get(), &MainWindow::voltage_changed);
    QTest::mouseClick(widget<QRadioButton>("radio_button_voltage_12v"), Qt::LeftButton);
    ASSERT_EQ(voltage_changes.size(), 1);
    EXPECT_EQ(window->voltage(), appcore::Voltage::VOLTAGE_12V);

    const core::IVCurve second = resistor_curve(1000.0, 50, 11.0);
    deliver(second, second);
    deliver(second, second);
    EXPECT_EQ(plot_curve(0)->length(), 100);
    EXPECT_DOUBLE_EQ(window->ivc_viewer()->plot()->x_scale(), 6.0);
    deliver(second, second);
    EXPECT_EQ(plot_curve(0)->length(), 50);
    EXPECT_DOUBLE_EQ(window->ivc_viewer()->plot()->x_scale(), 14.0);
}

TEST_F(LiveCompare, FreezingKeepsACurveAndTheExternalFreezeLocksTheControls) {
    const core::IVCurve first = resistor_curve(2000.0);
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
    window->handle_pedal_change(true);
    EXPECT_EQ(external.size(), 1);
    EXPECT_EQ(window->test_curve_state(), appcore::CurveState::FROZEN);
    EXPECT_FALSE(box_a->isEnabled());
    EXPECT_TRUE(box_b->isChecked());
    deliver(first, first);
    EXPECT_EQ(plot_curve(1)->length(), 60);
    window->handle_freeze_curve_a_toggle(false);  // ignored during the freeze
    EXPECT_EQ(window->reference_curve_state(), appcore::CurveState::FROZEN);

    window->handle_pedal_change(false);
    EXPECT_EQ(window->reference_curve_state(), appcore::CurveState::FROZEN);
    EXPECT_EQ(window->test_curve_state(), appcore::CurveState::NORMAL);
    EXPECT_TRUE(box_a->isEnabled());
    EXPECT_TRUE(box_a->isChecked());
    EXPECT_FALSE(box_b->isChecked());
    box_a->click();
    deliver(other, other);
    EXPECT_EQ(plot_curve(0)->length(), 60);
}

TEST_F(LiveCompare, TheMainAreaFollowsTheDeviceReports) {
    auto* version_box = widget<QGroupBox>("version_error_group_box");
    auto* status = widget<QLabel>("label_DeviceStatus");
    EXPECT_TRUE(window->ivc_viewer()->isVisible());
    EXPECT_FALSE(version_box->isVisible());

    window->set_devices_correct(true, "RAVO10", "1.2.0", "0.9.1", {"1.0.0", "1.1.0"});
    window->set_devices_ready(false);
    EXPECT_TRUE(version_box->isVisible());
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(window->ivc_viewer()->isVisible());
    const QStringList lines = widget<QLabel>("label_DevNotCorrect")->text().split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], "Версия библиотеки RAVO10: 1.2.0");
    EXPECT_EQ(lines[2], "Версия прошивки: 0.9.1");
    EXPECT_TRUE(lines[5].endsWith(": 1.0.0"));
    EXPECT_EQ(lines[6], "1.1.0");
    EXPECT_TRUE(lines.last().endsWith(TARVEL_SUPPORT_EMAIL));
    EXPECT_TRUE(score_label().contains(">-<"));

    window->set_devices_correct(false, "", "", "", {});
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
    EXPECT_FALSE(widget<QGroupBox>("group_box_debug")->isHidden());
    window->set_fps(24.66);
    EXPECT_EQ(widget<QLabel>("label_fps_value")->text(), "24.7");
    EXPECT_FALSE(widget<QGroupBox>("group_box_sound")->isEnabled());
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
    ASSERT_EQ(sound.size(), 2);
    EXPECT_FALSE(sound[0][0].toBool());
    EXPECT_TRUE(sound[1][0].toBool());
    EXPECT_TRUE(window->enable_sound());
}

}  // namespace
}  // namespace tarvel::app::test
