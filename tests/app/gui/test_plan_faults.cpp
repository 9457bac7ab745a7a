// Paths through the plan work that used to go wrong: each journey ends where the fault
// showed, on the desktop window or on the instrument's way of placing plans on a drive.

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/running_error_window.h"
#include "core/errors.h"
#include "core/filemanager/board_files.h"
#include "core/program_dir.h"
#include "tests/app/gui/boarddialog/modal_helpers.h"
#include "tests/app/gui/plan_work.h"
#include "tests/app/gui/window_fixture.h"
#include "tests/support/test_support.h"
#include "viewer/viewer.h"

namespace tarvel::app::test {
namespace {

class PlanFaults : public WindowFixture {
  protected:
    core::Board load(const QString& file) const {
        return core::load_board_from_duza(file.toStdString());
    }
    // The write-plan tab over a plan of `pins` pins at `file`, shown at its last pin.
    void write_tab_with(const QString& file, int pins) {
        files->set_last_reference_path(file);
        deliver(resistor_curve(1000.0), std::nullopt);
        window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
        wait_for_plan_work(*window);
        for (int i = 1; i < pins; ++i) {
            window->create_pin_on_plan(false);
            wait_for_plan_work(*window);
        }
    }
    // The instrument's way: plans on the drive "stick" under `media`.
    QString use_drive() {
        const QString media = path("media");
        EXPECT_TRUE(QDir().mkpath(media + "/stick/Reference"));
        make_window(default_settings(), media);
        files->watchdog()->check_external_media();
        return media + "/stick/Reference/";
    }
    void pair_with(appcore::Voltage voltage, double ohms) {
        window->set_curves(resistor_curve(ohms), std::nullopt, window->frequency(), voltage,
                           window->current());
    }
    QString plan_name() const { return widget<QLabel>("label_plan_name_write_plan")->text(); }
    bool plot_shown() const { return window->ivc_viewer()->isVisible(); }
};

TEST_F(PlanFaults, AFailedSaveAsLeavesThePlanItsFileLabelsAndLaterSavesAsBefore) {
    const QString plan = path("plan.uzf");
    write_tab_with(plan, 1);
    // A target that cannot be written (a directory of that name; the tests may run as root).
    ASSERT_TRUE(QDir().mkpath(path("taken/copy.uzf")));
    window->save_answers.push_back(path("taken/copy.uzf"));
    window->save_test_plan_to_file(true);
    wait_for_plan_work(*window);
    ASSERT_EQ(window->informed.size(), 1);
    EXPECT_TRUE(window->informed[0].contains(path("taken/copy.uzf")));
    EXPECT_TRUE(window->informed[0].contains("Is a directory"))
        << window->informed[0].toStdString();
    // The plan is loaded and readable: it stays on screen.
    EXPECT_TRUE(plot_shown());
    EXPECT_EQ(plan_name(), "plan.uzf");
    EXPECT_EQ(files->last_reference_path(), plan);

    deliver_drawn(resistor_curve(6000.0), std::nullopt);
    window->save_test_plan_to_file();
    wait_for_plan_work(*window);
    EXPECT_EQ(load(plan).elements[0].pins[0].measurements[0].ivc, resistor_curve(6000.0));
}

// At 1 Hz a pair takes seconds: the pair on hand after a mode change is the old mode's.
TEST_F(PlanFaults, APinIsSavedFromAPairMeasuredUnderItsModes) {
    const QString plan = path("plan.uzf");
    write_tab_with(plan, 1);
    pair_with(appcore::Voltage::VOLTAGE_5V, 1000.0);
    QTest::mouseClick(widget<QRadioButton>("radio_button_voltage_12v"), Qt::LeftButton);
    ASSERT_EQ(window->voltage(), appcore::Voltage::VOLTAGE_12V);
    window->save_test_plan_to_file();
    EXPECT_TRUE(window->ivc_viewer()->plot()->center_text().has_value());
    pair_with(appcore::Voltage::VOLTAGE_5V, 2000.0);  // still in flight under 5 V
    wait_for_plan_work(*window);
    EXPECT_NE(load(plan).elements[0].pins[0].measurements[0].ivc, resistor_curve(2000.0));

    pair_with(appcore::Voltage::VOLTAGE_12V, 3000.0);
    wait_for_plan_work(*window);
    const core::Measurement saved = load(plan).elements[0].pins[0].measurements[0];
    EXPECT_DOUBLE_EQ(saved.settings.max_voltage, 12.0);
    EXPECT_EQ(saved.ivc, resistor_curve(3000.0));
    EXPECT_FALSE(window->ivc_viewer()->plot()->center_text().has_value());

    // The awaited pair comes while another write runs: the save follows it, into its own pin.
    widget<QRadioButton>("radio_button_voltage_5v")->click();
    ASSERT_EQ(window->voltage(), appcore::Voltage::VOLTAGE_5V);
    window->save_test_plan_to_file();
    window->create_pin_on_plan(false);
    ASSERT_TRUE(window->plan_session().busy());
    pair_with(appcore::Voltage::VOLTAGE_5V, 4000.0);
    wait_for_plan_work(*window);
    const core::Board both = load(plan);
    ASSERT_EQ(both.elements[0].pins.size(), 2u);
    EXPECT_EQ(both.elements[0].pins[0].measurements[0].ivc, resistor_curve(4000.0));
    EXPECT_DOUBLE_EQ(both.elements[0].pins[0].measurements[0].settings.max_voltage, 5.0);
    EXPECT_EQ(window->pin_index(), 0);
}

TEST_F(PlanFaults, PedalAndScreenshotDoNothingToAPlanWhileADialogIsUp) {
    const QString drive = use_drive();
    deliver(resistor_curve(1000.0), std::nullopt);
    window->board_choice = QStringLiteral("last.uzf");
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    window->on_flash_connected({});
    wait_for_plan_work(*window);
    const QByteArray before = [&] {
        QFile file(drive + "last.uzf");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    deliver_drawn(resistor_curve(7000.0), std::nullopt);

    // Pulled and plugged again: the pedal while the plan dialog asks.
    window->on_flash_disconnect();
    window->while_asked = [&] {
        window->handle_pedal_change(true);
        window->handle_pedal_change(false);
        wait_for_plan_work(*window);
    };
    window->board_choice.reset();
    window->on_flash_connected({"last.uzf"});
    wait_for_plan_work(*window);
    QTest::qWait(MainWindow::DELAY_TO_GO_TO_NEXT_PIN_MS + 100);
    QFile file(drive + "last.uzf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    // Any modal window: neither input acts behind it.
    window->while_asked = nullptr;
    window->board_choice = QStringLiteral("last.uzf");
    window->on_flash_connected({"last.uzf"});
    wait_for_plan_work(*window);
    const int asked = window->dialog_starts.size();
    QDialog modal(window.get());
    QTimer::singleShot(0, &modal, [&] {
        window->handle_pedal_change(true);
        window->make_screenshot();
        modal.accept();
    });
    modal.exec();
    wait_for_plan_work(*window);
    file.seek(0);
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(window->dialog_starts.size(), asked);
}

// The error window of a failing device only tells: the pedal and the screenshot button go on
// working behind it, as the live loop does.
TEST_F(PlanFaults, TheErrorWindowLeavesThePedalAndTheScreenshotButtonWorking) {
    const QString drive = use_drive();
    running_error_window().show(std::make_exception_ptr(RuntimeError("the device fails")),
                                QStringLiteral("ref (com:///dev/ttyACM0)"));
    ASSERT_NE(running_error_window().box(), nullptr);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::COMPARE_TAB));
    window->handle_pedal_change(true);
    EXPECT_EQ(window->external_freeze_state(), appcore::CurveState::FROZEN);
    window->handle_pedal_change(false);
    window->make_screenshot();
    EXPECT_TRUE(QDir(drive + "../Tarvel K").exists() &&
                !QDir(drive + "../Tarvel K").entryList({"*.png"}, QDir::Files).isEmpty())
        << QDir(drive + "..").entryList().join(' ').toStdString();
    running_error_window().box()->close();
}

TEST_F(PlanFaults, ADrivePulledWhileThePlanDialogIsOpenShowsThePlanMissing) {
    const QString drive = use_drive();
    deliver(resistor_curve(1000.0), std::nullopt);
    window->board_choice = QStringLiteral("a.uzf");
    window->on_flash_connected({});
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::TEST_PLAN_TAB));
    wait_for_plan_work(*window);
    ASSERT_TRUE(plot_shown());

    window->while_asked = [&] { window->on_flash_disconnect(); };
    window->on_flash_connected({"a.uzf"});
    wait_for_plan_work(*window);
    EXPECT_TRUE(widget<QLabel>("label_FileNotFound")->isVisible());
    EXPECT_FALSE(plot_shown());
    deliver_drawn(resistor_curve(1000.0), std::nullopt);
    EXPECT_TRUE(score_label().contains(">-<"));
    EXPECT_EQ(window->board_name(), MainWindow::DEFAULT_BOARD_NAME);
}

// What a save killed midway left on the drive goes when the program starts with the drive in
// and when the drive comes back, without waiting for the next save.
TEST_F(PlanFaults, WhatAKilledSaveLeftGoesAtStartAndWhenTheDriveComesBack) {
    const QString drive = path("media/stick/Reference/");
    ASSERT_TRUE(QDir().mkpath(drive));
    // An existing plan chosen in the compare tab: nothing is saved that would clear it.
    core::save_board_to_duza((drive + "a.uzf").toStdString(), core::Board({core::Element({})}));
    const QString stale = drive + ".tarvel-save-999999999-AbCdEf";
    const auto leave_stale = [&stale] {
        ASSERT_TRUE(QDir().mkpath(stale));
        QFile part(stale + "/new.uzf");
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(QByteArray(4096, 'x'));
    };
    leave_stale();
    use_drive();
    EXPECT_FALSE(QFileInfo::exists(stale));

    leave_stale();
    window->board_choice = QStringLiteral("a.uzf");
    window->on_flash_connected({});
    wait_for_plan_work(*window);
    EXPECT_FALSE(QFileInfo::exists(stale));
}

// The pedal at the last pin, then "Добавить пин" while that save is still written: a plan
// large enough that each write outlasts the next-pin delay.
TEST_F(PlanFaults, TheWindowShowsTheSessionsPinAfterThePedalAndAnAddedPin) {
    constexpr int PINS = 4000;
    const core::Measurement stored(
        appcore::settings_from_modes(appcore::Frequency::FREQUENCY_100HZ,
                                     appcore::Voltage::VOLTAGE_5V, appcore::Current::CURRENT_2_5MA),
        resistor_curve(500.0), std::nullopt, std::nullopt, true);
    const std::vector<core::Pin> pins(PINS, core::Pin(0.0, 0.0, std::nullopt, {stored}));
    core::save_board_to_duza(path("plan.uzf").toStdString(), core::Board({core::Element(pins)}));
    write_tab_with(path("plan.uzf"), 1);
    window->refresh_test_plan_pin(PINS);
    wait_for_plan_work(*window);
    ASSERT_EQ(window->pin_index(), PINS - 1);

    deliver_drawn(resistor_curve(2000.0), std::nullopt);
    // "Добавить пин" touched while the pedal's save is written.
    QTimer::singleShot(1, window.get(), [this] {
        QTest::mouseClick(widget<QPushButton>("push_button_new_point_write_plan"), Qt::LeftButton);
    });
    window->handle_pedal_change(true);
    window->handle_pedal_change(false);
    QTest::qWait(5);
    wait_for_plan_work(*window);
    QTest::qWait(MainWindow::DELAY_TO_GO_TO_NEXT_PIN_MS + 200);
    wait_for_plan_work(*window);
    EXPECT_EQ(load(path("plan.uzf")).elements[0].pins.size(), std::size_t{PINS + 1});
    EXPECT_EQ(window->pin_index(), PINS);
    EXPECT_EQ(widget<QLabel>("zp_label_num")->text(), QString::number(PINS + 1));
    EXPECT_FALSE(widget<QPushButton>("push_button_right_write_plan")->isEnabled());
}

TEST_F(PlanFaults, AValidPlanWithoutPinsClearsThePinOfThePlanBefore) {
    write_tab_with(path("plan.uzf"), 3);
    widget<QLineEdit>("line_edit_comment_pin")->setText("R3");
    core::save_board_to_duza(path("empty.uzf").toStdString(), core::Board({core::Element({})}));
    window->open_answers.push_back(path("empty.uzf"));
    window->open_test_plan_from_file();
    wait_for_plan_work(*window);
    window->refresh_test_plan_pin();
    wait_for_plan_work(*window);
    EXPECT_EQ(widget<QLabel>("zp_label_num")->text(), "");
    EXPECT_EQ(widget<QLineEdit>("line_edit_comment_pin")->text(), "");
    EXPECT_FALSE(widget<QPushButton>("push_button_left_write_plan")->isEnabled());
    EXPECT_FALSE(widget<QPushButton>("push_button_save_write_plan")->isEnabled());
}

TEST_F(PlanFaults, AQuestionAboutABrokenPlanEndsUnansweredWhenTheDriveIsPulled) {
    QFile corrupt(path("bad.uzf"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("PK\x03\x04 not really an archive");
    corrupt.close();
    files->set_last_reference_path(path("bad.uzf"));
    window->real_questions = true;
    deliver(resistor_curve(1000.0), std::nullopt);
    bool shown = false;
    when_shown<QMessageBox>([&](QMessageBox*) {
        shown = true;
        window->on_flash_disconnect();
    });
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QFile again(path("bad.uzf"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("PK\x03\x04 not really an archive"));
}

// Where no plan could be placed (the default directory cannot be made), "Сохранить как…"
// starts the plan at the chosen file.
class NoDefaultPlan : public WindowFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tarvel::test::link_run_tree(program.path(), QStringLiteral("Reference")));
        QFile blocker(program.filePath("Reference"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        core::set_program_dir(program.path());
        WindowFixture::SetUp();
    }
    void TearDown() override { core::set_program_dir(tarvel::test::build_root()); }

    QTemporaryDir program;
};

TEST_F(NoDefaultPlan, SaveAsCreatesThePlanAtTheChosenPath) {
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    ASSERT_FALSE(window->plan_session().board());
    deliver_drawn(resistor_curve(4000.0), std::nullopt);
    window->save_answers.push_back(path("rescue.uzf"));
    window->save_test_plan_to_file(true);
    wait_for_plan_work(*window);
    ASSERT_TRUE(QFile::exists(path("rescue.uzf")));
    const core::Board saved = core::load_board_from_duza(path("rescue.uzf").toStdString());
    ASSERT_EQ(saved.elements[0].pins.size(), 1u);
    EXPECT_EQ(saved.elements[0].pins[0].measurements[0].ivc, resistor_curve(4000.0));
    EXPECT_EQ(widget<QLabel>("label_plan_name_write_plan")->text(), "rescue.uzf");
}

}  // namespace
}  // namespace tarvel::app::test
