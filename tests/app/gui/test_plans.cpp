// Journeys through test plans in the desktop window: writing one with the pedal and the
// next-pin timer, walking it, and what happens to corrupt, foreign and odd plan files.

#include <sys/resource.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <csignal>

#include "core/filemanager/board_files.h"
#include "core/program_dir.h"
#include "tests/app/gui/plan_work.h"
#include "tests/app/gui/window_fixture.h"
#include "tests/support/test_support.h"

namespace tarvel::app::test {
namespace {

using Plans = WindowFixture;

// A file that cannot be opened reads as an empty array, the same as an empty file. Comparing bytes
// before and after an action therefore needs a file known to exist, since two failed reads compare
// equal.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes begin with the signature of a zip archive and hold no archive behind it, so the start
// of the file looks right and reading it as a plan fails. The ASSERT ends this helper and not the
// calling test. The QFile closes on return, so the bytes are on disk when the caller goes on.
void write_corrupt(const QString& path) {
    QFile corrupt(path);
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("PK\x03\x04 not really an archive");
}

// Reads the plan from disk, independent of what the window's session holds in memory. Plan work
// has to be waited for first, or the file may still be the one from before the save.
core::Board load(const QString& path) {
    return core::load_board_from_duza(path.toStdString());
}

// findChild gives null when the window has no QLabel of that name, and the tests dereference the
// result at once, so the name must match the form exactly.
QLabel* pin_label(QWidget* window, const char* name) {
    return window->findChild<QLabel*>(QString::fromLatin1(name));
}

// Two windows share one file here: the first creates the plan and fills three pins with distinct
// curves, the second loads it through the open dialog and walks it in the test tab. What the
// second window shows can therefore come from the file alone.
TEST_F(Plans, WriteAThreePinPlanWithThePedalThenWalkAndCompareIt) {
    const QString plan = path("plan.uzf");
    // The path must be set before the write tab is opened: opening it on a path with no file
    // creates the plan there, already holding its first pin.
    files->set_last_reference_path(plan);
    const std::vector<core::IVCurve> pins = {resistor_curve(1000.0), resistor_curve(3000.0),
                                             resistor_curve(9000.0)};
    deliver(pins[0], std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    ASSERT_TRUE(QFile::exists(plan));
    EXPECT_EQ(pin_label(window.get(), "zp_label_num")->text(), "1");
    EXPECT_EQ(widget<QLabel>("label_plan_name_write_plan")->text(), "plan.uzf");

    for (std::size_t i = 0; i < pins.size(); ++i) {
        // The plan came with one pin, so a pin is added just for the second and third curves.
        // Three curves need two clicks; a click in the first round as well would leave four pins
        // in the file.
        if (i > 0) {
            QTest::mouseClick(widget<QPushButton>("push_button_new_point_write_plan"),
                              Qt::LeftButton);
            wait_for_plan_work(*window);
        }
        widget<QLineEdit>("line_edit_comment_pin")->setText(QStringLiteral("R%1").arg(i + 1));
        deliver_drawn(pins[i], std::nullopt);
        // The wait between press and release lets the save end first, so the release arrives with
        // no write running.
        window->handle_pedal_change(true);
        wait_for_plan_work(*window);
        window->handle_pedal_change(false);
        // The next pin follows after the timer; at the last pin it stays there.
        QTest::qWait(MainWindow::DELAY_TO_GO_TO_NEXT_PIN_MS + 200);
        // pin_index() counts from 0 while the labels and the "R" comments count from 1: in the
        // round with i = 1 the index is 1 and the comment is "R2". The pin just saved is the last
        // one in each round, so the timer has no pin to move on to.
        EXPECT_EQ(window->pin_index(), static_cast<int>(i)) << i;
    }

    const core::Board written = load(plan);
    ASSERT_EQ(written.elements.size(), 1u);
    ASSERT_EQ(written.elements[0].pins.size(), 3u);
    // Each curve, comment and position must agree: index 2 holds the 9000 ohm curve and "R3". A
    // save landing in a neighbouring pin would show up here, because no two of the three curves
    // are equal.
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const core::Pin& pin = written.elements[0].pins[i];
        EXPECT_EQ(pin.comment, QStringLiteral("R%1").arg(i + 1).toStdString());
        ASSERT_EQ(pin.measurements.size(), 1u);
        EXPECT_EQ(pin.measurements[0].ivc, pins[i]);
        EXPECT_EQ(pin.measurements[0].is_reference, true);
        EXPECT_DOUBLE_EQ(pin.measurements[0].settings.max_voltage, 5.0);
    }

    // Reopen in a fresh window and walk the plan in the test tab.
    make_window();
    // The remembered path names a different file, so plan.uzf can reach this window just through
    // the answer queued for the open dialog.
    files->set_last_reference_path(path("other.uzf"));
    window->open_answers.push_back(plan);
    deliver(pins[0], std::nullopt);
    window->open_test_plan_from_file();
    wait_for_plan_work(*window);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::TEST_PLAN_TAB));
    wait_for_plan_work(*window);
    // The bool is the expected enabled state. The pins were stored at 5 V, and in the test tab
    // neither the 12 V nor the 25 mA button can be pressed while such a pin is shown.
    for (const auto& [mode, button] : std::vector<std::pair<const char*, bool>>{
             {"radio_button_voltage_12v", false}, {"radio_button_current_25ma", false}}) {
        EXPECT_EQ(widget<QRadioButton>(mode)->isEnabled(), button);
    }
    EXPECT_EQ(pin_label(window.get(), "tp_label_num")->text(), "1");
    EXPECT_FALSE(widget<QPushButton>("push_button_left_test_plan")->isEnabled());
    deliver_drawn(pins[0], std::nullopt);
    ASSERT_TRUE(window->score().has_value());
    // 0.15 divides the two outcomes in this walk: the pin's own curve scores below it, while the
    // 1000 ohm curve on the 3000 ohm pin scores at least that much and turns the score label to
    // #cc0000.
    EXPECT_LT(*window->score(), 0.15);
    EXPECT_EQ(window->played, QStringList({"test"}));

    QTest::mouseClick(widget<QPushButton>("push_button_right_test_plan"), Qt::LeftButton);
    wait_for_plan_work(*window);
    EXPECT_EQ(pin_label(window.get(), "tp_label_num")->text(), "2");
    deliver_drawn(pins[0], std::nullopt);  // the first pin's curve on the second pin
    EXPECT_GE(*window->score(), 0.15);
    EXPECT_TRUE(score_label().contains("#cc0000"));
    QTest::mouseClick(widget<QPushButton>("push_button_right_test_plan"), Qt::LeftButton);
    wait_for_plan_work(*window);
    EXPECT_FALSE(widget<QPushButton>("push_button_right_test_plan")->isEnabled());
    EXPECT_EQ(widget<QLineEdit>("line_edit_comment_pin")->text(), "R3");
}

// Three situations in turn: a readable plan is in memory when the corrupt file is opened, no plan
// is in memory and replacing is refused, and replacing is agreed to. The corrupt file's bytes may
// change in the last one alone.
TEST_F(Plans, ACorruptPlanIsNeverWrittenOverWithoutConsent) {
    const QString good = path("good.uzf");
    const QString bad = path("bad.uzf");
    write_corrupt(bad);
    const QByteArray bad_bytes = read_file(bad);

    files->set_last_reference_path(good);
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    ASSERT_TRUE(QFile::exists(good));

    // Opening the corrupt file keeps the plan in memory and its path.
    window->open_answers.push_back(bad);
    window->open_test_plan_from_file();
    wait_for_plan_work(*window);
    // One message and no change of path: the session and the remembered path both stay on
    // good.uzf. The plain save that follows depends on this, since it writes to the current path
    // without asking for one.
    EXPECT_EQ(window->informed.size(), 1);
    EXPECT_EQ(window->plan_session().path(), good);
    EXPECT_EQ(files->last_reference_path(), good);
    // The new curve differs from the 1000 ohm one the plan was made with, so finding 4000 ohm in
    // good.uzf proves that the save took place and went there.
    deliver_drawn(resistor_curve(4000.0), std::nullopt);
    window->save_test_plan_to_file();
    wait_for_plan_work(*window);
    EXPECT_EQ(read_file(bad), bad_bytes);
    EXPECT_EQ(load(good).elements[0].pins[0].measurements[0].ivc, resistor_curve(4000.0));

    // Without a plan in memory the operator is asked; "cancel" leaves the file as it was.
    make_window();
    // The new window has no plan to fall back on, so opening the tab on the corrupt file leads to
    // the question. replace_unreadable has not been set yet, which stands for the refusal.
    files->set_last_reference_path(bad);
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    EXPECT_EQ(window->replace_questions, 1);
    EXPECT_EQ(read_file(bad), bad_bytes);
    EXPECT_TRUE(widget<QLabel>("label_FileNotFound")->isVisible());
    // After a refusal there is no plan loaded, and a plain save must not take that as leave to
    // write over the file.
    window->save_test_plan_to_file();
    wait_for_plan_work(*window);
    EXPECT_EQ(read_file(bad), bad_bytes);

    // With consent it is replaced by a new plan.
    window->replace_unreadable = true;
    // The consent is read when the next attempt to create a pin asks again. The result is a
    // readable plan under the same name with one pin, not a pin added to something recovered.
    window->create_pin_on_plan(true);
    wait_for_plan_work(*window);
    EXPECT_EQ(load(bad).elements[0].pins.size(), 1u);
}

TEST_F(Plans, APlanWithoutElementsIsEmptyNotBroken) {
    // "plan validate" accepts it, so the window must not offer to delete it.
    const QString plan = path("empty.uzf");
    // The board has no elements at all but does have board information. Opening the write tab is
    // enough to give it one element with one pin; no save is called for. "Board 9" must still be
    // there afterwards, which shows that the loaded board was extended and not replaced by a fresh
    // one.
    core::save_board_to_duza(plan.toStdString(),
                             core::Board({}, std::nullopt, core::PCBInfo(std::string("Board 9"))));
    files->set_last_reference_path(plan);
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    EXPECT_EQ(window->replace_questions, 0);
    const core::Board written = load(plan);
    ASSERT_EQ(written.elements.size(), 1u);
    EXPECT_EQ(written.elements[0].pins.size(), 1u);
    EXPECT_EQ(written.pcb->pcb_name, "Board 9");
}

// The pins that are walked and written belong to the first element. The second element and the
// board information pass through the session untouched, and the whole board is written back on a
// save.
TEST_F(Plans, OtherElementsAndTheBoardInformationSurviveASave) {
    const QString plan = path("foreign.uzf");
    core::Element first({core::Pin(
        1.0, 2.0, std::string("old"),
        {core::Measurement(appcore::settings_from_modes(appcore::Frequency::FREQUENCY_100HZ,
                                                        appcore::Voltage::VOLTAGE_5V,
                                                        appcore::Current::CURRENT_2_5MA),
                           resistor_curve(100.0), std::nullopt, std::nullopt, true)})});
    core::Element second({core::Pin(3.0, 4.0)}, std::string("U2"));
    core::Board board({first, second}, std::nullopt, core::PCBInfo(std::string("Board 7")));
    core::save_board_to_duza(plan.toStdString(), board);

    files->set_last_reference_path(plan);
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    // The added pin becomes the current one, so the save lands at index 1. pins[0] must equal the
    // original as a whole, with its coordinates 1.0 and 2.0, its comment "old" and its 100 ohm
    // curve.
    QTest::mouseClick(widget<QPushButton>("push_button_new_point_write_plan"), Qt::LeftButton);
    wait_for_plan_work(*window);
    deliver_drawn(resistor_curve(2500.0), std::nullopt);
    window->save_test_plan_to_file();
    wait_for_plan_work(*window);

    const core::Board saved = load(plan);
    ASSERT_EQ(saved.elements.size(), 2u);
    EXPECT_EQ(saved.elements[1].name, second.name);
    EXPECT_EQ(saved.elements[1].pins, second.pins);
    ASSERT_TRUE(saved.pcb.has_value());
    EXPECT_EQ(saved.pcb->pcb_name, std::string("Board 7"));
    ASSERT_EQ(saved.elements[0].pins.size(), 2u);
    EXPECT_EQ(saved.elements[0].pins[0], first.pins[0]);
    EXPECT_EQ(saved.elements[0].pins[1].measurements[0].ivc, resistor_curve(2500.0));
}

TEST_F(Plans, PinsThatCannotBeShownSayWhyAndCanBeWalkedPastAndSavedOver) {
    const QString plan = path("odd.uzf");
    // These settings are made up by hand, while the third pin takes its own from
    // settings_from_modes. The element thus has a pin with no measurement, a pin whose settings
    // the window cannot show, and an ordinary pin, in that order.
    core::MeasurementSettings odd_settings(1234, 1.0, 7.7, 33);
    core::Element element({core::Pin(0.0, 0.0),
                           core::Pin(0.0, 0.0, std::nullopt,
                                     {core::Measurement(odd_settings, resistor_curve(100.0))}),
                           core::Pin(0.0, 0.0, std::nullopt,
                                     {core::Measurement(appcore::settings_from_modes(
                                                            appcore::Frequency::FREQUENCY_100HZ,
                                                            appcore::Voltage::VOLTAGE_5V,
                                                            appcore::Current::CURRENT_2_5MA),
                                                        resistor_curve(100.0))})});
    core::save_board_to_duza(plan.toStdString(), core::Board({element}));
    files->set_last_reference_path(plan);
    deliver(resistor_curve(1000.0), std::nullopt);

    window->tab_widget->setCurrentIndex(index_of_tab(TabName::TEST_PLAN_TAB));
    wait_for_plan_work(*window);
    EXPECT_FALSE(window->pin_status().isEmpty());
    deliver_drawn(resistor_curve(1000.0), std::nullopt);
    // A dash in the score label means no score: with nothing stored at the pin there is nothing to
    // compare the delivered curve with.
    EXPECT_TRUE(score_label().contains(">-<"));
    // The argument is a step from the current pin, not an index: from 0, two steps of 1 lead to
    // pin 2, and the later step of -2 leads back to pin 0. The status must be set at pins 0 and 1
    // and cleared at pin 2, so a message left over from a neighbour would fail the test.
    window->refresh_test_plan_pin(1);
    wait_for_plan_work(*window);
    EXPECT_FALSE(window->pin_status().isEmpty());
    window->refresh_test_plan_pin(1);
    wait_for_plan_work(*window);
    EXPECT_TRUE(window->pin_status().isEmpty());
    deliver_drawn(resistor_curve(100.0), std::nullopt);
    EXPECT_LT(*window->score(), 0.15);

    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    // The write tab opens at the pin the test tab was on, so two steps back reach the pin without
    // a measurement. Saving there gives it its first one and clears its status.
    window->refresh_test_plan_pin(-2);
    wait_for_plan_work(*window);
    deliver_drawn(resistor_curve(1000.0), std::nullopt);
    window->save_test_plan_to_file();
    wait_for_plan_work(*window);
    EXPECT_TRUE(window->pin_status().isEmpty());
    EXPECT_EQ(load(plan).elements[0].pins[0].measurements.size(), 1u);
}

TEST_F(Plans, SavingAsANewFileMovesThePlanThere) {
    files->set_last_reference_path(path("first.uzf"));
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    window->save_answers.push_back(path("second.uzf"));
    QTest::mouseClick(widget<QPushButton>("push_button_save_new_file_write_plan"), Qt::LeftButton);
    wait_for_plan_work(*window);
    EXPECT_EQ(widget<QLabel>("label_plan_name_write_plan")->text(), "second.uzf");
    EXPECT_EQ(widget<QLabel>("label_plan_name_test_plan")->text(), "second.uzf");
    // A save without a new file name follows the plan to second.uzf. The 7000 ohm curve was not in
    // the plan when it moved, so finding it there shows that this later save went to the new file
    // too.
    deliver_drawn(resistor_curve(7000.0), std::nullopt);
    window->save_test_plan_to_file();
    wait_for_plan_work(*window);
    EXPECT_EQ(load(path("second.uzf")).elements[0].pins[0].measurements[0].ivc,
              resistor_curve(7000.0));

    // A cancelled save-as saves nothing anywhere and says nothing.
    const QByteArray saved = read_file(path("second.uzf"));
    deliver_drawn(resistor_curve(8000.0), std::nullopt);
    window->save_answers.push_back(QString());
    QTest::mouseClick(widget<QPushButton>("push_button_save_new_file_write_plan"), Qt::LeftButton);
    wait_for_plan_work(*window);
    EXPECT_EQ(read_file(path("second.uzf")), saved);
    EXPECT_EQ(widget<QLabel>("label_plan_name_write_plan")->text(), "second.uzf");
    EXPECT_TRUE(window->informed.isEmpty());
}

// While the operator chooses in a dialog or reads a message, the main area keeps showing the
// plan: whether one is missing is known only afterwards.
TEST_F(Plans, ThePlanIsNotShownMissingWhileTheOperatorChooses) {
    const QString bad = path("bad.uzf");
    write_corrupt(bad);
    files->set_last_reference_path(path("plan.uzf"));
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    bool shown_missing = false;
    // Runs while a question or message is up. The flag is gathered with |= because one action can
    // ask more than once, as in opening an unreadable plan, where a message follows the file
    // dialog; a later good state must not hide an earlier bad one.
    window->while_asked = [&] {
        window->set_devices_ready(true);  // a device report refreshes the main area meanwhile
        shown_missing |= widget<QLabel>("label_FileNotFound")->isVisible();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"open cancelled",
         [&] {
             window->open_answers.push_back(QString());
             window->open_test_plan_from_file();
             wait_for_plan_work(*window);
         }},
        {"save-as cancelled",
         [&] {
             window->save_answers.push_back(QString());
             window->save_test_plan_to_file(true);
             wait_for_plan_work(*window);
         }},
        {"unreadable plan opened, previous one kept",
         [&] {
             window->open_answers.push_back(bad);
             window->open_test_plan_from_file();
             wait_for_plan_work(*window);
         }},
    };
    for (const auto& [what, act] : cases) {
        // The flag is shared by the cases and is reset before each. The count of dialogs must grow
        // as well: had no dialog opened, the callback would have had nothing to watch and the case
        // would pass without checking.
        shown_missing = false;
        const int asked = window->dialog_starts.size();
        act();
        EXPECT_GT(window->dialog_starts.size(), asked) << what;
        EXPECT_FALSE(shown_missing) << what;
        EXPECT_FALSE(widget<QLabel>("label_FileNotFound")->isVisible()) << what;
        EXPECT_TRUE(window->ivc_viewer()->isVisible()) << what;
    }
    // The two cancelled dialogs add no message; the single one comes from the unreadable plan.
    EXPECT_EQ(window->informed.size(), 1);
}

// The desktop as `scripts/run` starts it: no plan chosen before, so the plan is the default
// one under the program directory: here a directory of the test's own, into which the run
// tree's files are linked.
class DefaultPlan : public WindowFixture {
  protected:
    // The program directory has to be set before the base class makes the window, because the
    // default plan is looked for under it. The order of these steps is what keeps the test away
    // from the real build tree.
    void SetUp() override {
        ASSERT_TRUE(tarvel::test::link_run_tree(program.path(), QStringLiteral("Reference")));
        core::set_program_dir(program.path());
        WindowFixture::SetUp();
    }
    // The program directory is shared by the whole process, so it goes back to the build tree for
    // the tests that run next.
    void TearDown() override { core::set_program_dir(tarvel::test::build_root()); }
    QString plan_name() const { return widget<QLabel>("label_plan_name_write_plan")->text(); }

    // Removed with its contents when the fixture is destroyed, which is after TearDown has pointed
    // the program directory elsewhere.
    QTemporaryDir program;
};

TEST_F(DefaultPlan, PinsSavedIntoTheDefaultPlanAreThereAtTheNextStart) {
    const QString plan = program.filePath("Reference/board.uzf");
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    ASSERT_TRUE(QFile::exists(plan));
    EXPECT_EQ(plan_name(), "board.uzf");

    deliver_drawn(resistor_curve(5000.0), std::nullopt);
    QTest::mouseClick(widget<QPushButton>("push_button_save_write_plan"), Qt::LeftButton);
    wait_for_plan_work(*window);
    EXPECT_EQ(load(plan).elements[0].pins[0].measurements[0].ivc, resistor_curve(5000.0));
    // The default plan belongs inside the Reference directory. A file named after the directory
    // itself, beside it, would mean that the path was built from the directory and not from the
    // plan.
    EXPECT_FALSE(QFile::exists(program.filePath("Reference.uzf")));
    EXPECT_EQ(plan_name(), "board.uzf");

    // Nothing chosen in the open dialog: nothing failed, the plan stays.
    window->open_answers.push_back(QString());
    QTest::mouseClick(widget<QPushButton>("push_button_open_file_write_plan"), Qt::LeftButton);
    wait_for_plan_work(*window);
    EXPECT_TRUE(window->informed.isEmpty());
    EXPECT_TRUE(window->ivc_viewer()->isVisible());
    EXPECT_EQ(plan_name(), "board.uzf");
    // A new plan is proposed beside it.
    window->save_answers.push_back(QString());
    QTest::mouseClick(widget<QPushButton>("push_button_save_new_file_write_plan"), Qt::LeftButton);
    wait_for_plan_work(*window);
    // The save dialog starts from the current plan's path without its extension:
    // Reference/board.uzf gives Reference/board.
    EXPECT_EQ(window->dialog_starts.last(), program.filePath("Reference/board"));

    // No path is set for the second window, so it has to find the default plan by itself. It gets
    // a 1000 ohm pair before the tab opens; finding 5000 ohm in the file afterwards shows that the
    // existing plan was loaded and not started anew.
    make_window();
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    EXPECT_EQ(plan_name(), "board.uzf");
    const core::Board reopened = load(plan);
    ASSERT_EQ(reopened.elements[0].pins.size(), 1u);
    EXPECT_EQ(reopened.elements[0].pins[0].measurements[0].ivc, resistor_curve(5000.0));
}

TEST_F(Plans, AScreenshotIsWrittenOnlyWhenTheDialogIsConfirmed) {
    window->save_answers.push_back(QString());
    QTest::mouseClick(widget<QPushButton>("push_button_save_image"), Qt::LeftButton);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.png"}, QDir::Files, QDir::Name).isEmpty());

    const QString image = path("shot.png");
    window->save_answers.push_back(image);
    QTest::mouseClick(widget<QPushButton>("push_button_save_image"), Qt::LeftButton);
    QImage saved(image);
    EXPECT_FALSE(saved.isNull());
    // The picture is of the whole window, not of the plot alone, so its size must equal the
    // window's.
    EXPECT_EQ(saved.size(), window->size());
}

// A full drive (a file-size limit stands in for it) or a place that cannot be written: no
// file is left behind, cut short or temporary, and the operator reads why.
TEST_F(Plans, AScreenshotThatCannotBeWrittenLeavesNoFileAndSaysWhy) {
    const struct {
        const char* name;
        const char* target;
        rlim_t size_limit;
        const char* reason;
    } cases[] = {
        {"full drive", "shot.png", 4096, "File too large"},
        {"no such directory", "gone/shot.png", RLIM_INFINITY, "No such file or directory"},
    };
    // Exceeding the file-size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with an error instead, and that error is the "File too large"
    // the operator has to read.
    std::signal(SIGXFSZ, SIG_IGN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same window, so messages of the first would otherwise count towards
        // the second.
        window->informed.clear();
        window->save_answers.push_back(path(c.target));
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        // Just the soft limit is lowered. The hard limit keeps its value, so the process may raise
        // the soft one again without special rights.
        limit.rlim_cur = c.size_limit;
        setrlimit(RLIMIT_FSIZE, &limit);
        const QString log = tarvel::test::capture_stderr([&] {
            QTest::mouseClick(widget<QPushButton>("push_button_save_image"), Qt::LeftButton);
        });
        // The limit holds for every file the process writes, so it is put back right after the
        // click and before the checks, whose own output could otherwise be cut short.
        setrlimit(RLIMIT_FSIZE, &saved);
        // Hidden files are listed too, since a temporary file may have a name that starts with a
        // dot.
        EXPECT_TRUE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
        ASSERT_EQ(window->informed.size(), 1);
        EXPECT_TRUE(window->informed[0].contains(c.reason)) << window->informed[0].toStdString();
        EXPECT_TRUE(log.contains("Screenshot not saved: ")) << log.toStdString();
        EXPECT_FALSE(log.contains("Screenshot saved to: "));
    }
    std::signal(SIGXFSZ, SIG_DFL);
}

TEST_F(Plans, ADriveThatVanishesDuringASaveLosesNothingAlreadySaved) {
    const QString drive = path("drive");
    ASSERT_TRUE(QDir().mkpath(drive));
    files->set_last_reference_path(drive + "/plan.uzf");
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    ASSERT_TRUE(QFile::exists(drive + "/plan.uzf"));
    // Removing the directory stands for pulling the drive: the session still holds the plan, but
    // its path no longer leads anywhere.
    ASSERT_TRUE(QDir(drive).removeRecursively());

    deliver_drawn(resistor_curve(3000.0), std::nullopt);
    window->save_test_plan_to_file();
    wait_for_plan_work(*window);
    EXPECT_EQ(window->informed.size(), 1);
    // The window reports the plan's file as missing although the board is still in memory. The two
    // are separate states, and the save to another path relies on the second.
    EXPECT_TRUE(widget<QLabel>("label_FileNotFound")->isVisible());
    // The plan in memory is still there to be saved elsewhere.
    ASSERT_TRUE(window->plan_session().board().has_value());
    window->save_answers.push_back(path("rescued.uzf"));
    window->save_test_plan_to_file(true);
    wait_for_plan_work(*window);
    EXPECT_EQ(load(path("rescued.uzf")).elements[0].pins[0].measurements[0].ivc,
              resistor_curve(3000.0));
}

TEST_F(Plans, MeasurersUnpluggedAndRepluggedWhileWalkingKeepThePin) {
    files->set_last_reference_path(path("plan.uzf"));
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    QTest::mouseClick(widget<QPushButton>("push_button_new_point_write_plan"), Qt::LeftButton);
    wait_for_plan_work(*window);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::TEST_PLAN_TAB));
    wait_for_plan_work(*window);
    EXPECT_EQ(window->pin_index(), 1);
    // Losing the measurers hides neither the plan nor its position from the session: the status
    // label appears and the score turns to a dash, while the pin index stays 1. Once they are
    // back, one drawn pair is enough for a score.
    window->set_devices_ready(false);
    EXPECT_TRUE(widget<QLabel>("label_DeviceStatus")->isVisible());
    EXPECT_TRUE(score_label().contains(">-<"));
    window->set_devices_ready(true);
    EXPECT_TRUE(window->ivc_viewer()->isVisible());
    EXPECT_EQ(window->pin_index(), 1);
    deliver_drawn(resistor_curve(1000.0), std::nullopt);
    EXPECT_TRUE(window->score().has_value());
}

TEST_F(Plans, AFreshDriveGetsTheNewPlanWithOnePlaceholderPin) {
    const QString media = path("media");
    ASSERT_TRUE(QDir().mkpath(media + "/stick/Reference"));
    make_window(default_settings(), media);
    // The watchdog has to look at the media directory before the checks that follow, so that the
    // stick is known as the place for plans. With a drive in use the open-file button is disabled,
    // as plans are chosen in the plan dialog instead.
    files->watchdog()->check_external_media();
    EXPECT_FALSE(widget<QPushButton>("push_button_open_file_write_plan")->isEnabled());
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    // board_choice is the answer the plan dialog will give, so it is set before the drive is
    // announced. The empty list says that the drive has no plans yet; the chosen name is new and
    // its file gets created.
    window->board_choice = QStringLiteral("line 5.uzf");
    window->on_flash_connected({});
    wait_for_plan_work(*window);
    const QString plan = media + "/stick/Reference/line 5.uzf";
    ASSERT_TRUE(QFile::exists(plan));
    EXPECT_EQ(load(plan).elements[0].pins.size(), 1u);
    EXPECT_EQ(pin_label(window.get(), "zp_label_num")->text(), "1");
    EXPECT_EQ(widget<QLabel>("label_plan_name_write_plan")->text(), "line 5.uzf");

    // Pulled while the dialog is open: as if nothing had been selected.
    window->board_choice.reset();
    window->on_flash_connected({"line 5.uzf"});
    wait_for_plan_work(*window);
    EXPECT_EQ(window->board_name(), MainWindow::DEFAULT_BOARD_NAME);
    EXPECT_EQ(window->pin_index(), 0);
}

// The plan is written off the GUI thread: timers (and with them the delivered pairs) go on
// while it is written, and a pedal press meanwhile is not a second save.
TEST_F(Plans, TheWindowGoesOnWhileALargePlanIsWritten) {
    // The stored curves run from 500 to 1499 ohm, one per pin. The number of pins makes the write
    // long enough for timer ticks to fall within it.
    std::vector<core::Pin> pins;
    for (int i = 0; i < 1000; ++i) {
        pins.emplace_back(0.0, 0.0, std::nullopt,
                          std::vector<core::Measurement>{core::Measurement(
                              appcore::settings_from_modes(appcore::Frequency::FREQUENCY_100HZ,
                                                           appcore::Voltage::VOLTAGE_5V,
                                                           appcore::Current::CURRENT_2_5MA),
                              resistor_curve(500.0 + i), std::nullopt, std::nullopt, true)});
    }
    const QString plan = path("large.uzf");
    core::save_board_to_duza(plan.toStdString(), core::Board({core::Element(std::move(pins))}));
    files->set_last_reference_path(plan);
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);

    int ticks = 0;
    QTimer ticker;
    // Each tick is a full press and release of the pedal. That ticks are counted at all shows the
    // event loop running during the write; a write on the GUI thread would let none through before
    // it ended.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        window->handle_pedal_change(true);
        window->handle_pedal_change(false);
    });
    // The presses stop with the save's write; pressed after it, the pedal saves again.
    QObject::connect(&window->plan_session(), &PlanSession::busy_changed, &ticker,
                     [&ticker](bool busy) {
                         if (!busy) {
                             ticker.stop();
                         }
                     });
    deliver_drawn(resistor_curve(1234.0), std::nullopt);
    window->save_test_plan_to_file();
    ticker.start(1);
    wait_for_plan_work(*window);
    EXPECT_GT(ticks, 0);
    const core::Board saved = load(plan);
    EXPECT_EQ(saved.elements[0].pins.size(), 1000u);
    EXPECT_EQ(saved.elements[0].pins[0].measurements[0].ivc, resistor_curve(1234.0));
    // No press was taken for a save of its own: none moves on to the next pin.
    QTest::qWait(MainWindow::DELAY_TO_GO_TO_NEXT_PIN_MS + 100);
    EXPECT_EQ(window->pin_index(), 0);
}

// A press while a write runs is not taken, and the operator is told so until the write ends.
TEST_F(Plans, APedalPressDuringAWriteIsRefusedWithTheStatusShown) {
    const QString plan = path("plan.uzf");
    files->set_last_reference_path(plan);
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    viewer::IvcViewer* plot = window->ivc_viewer()->plot();
    ASSERT_FALSE(plot->center_text().has_value());

    deliver_drawn(resistor_curve(2000.0), std::nullopt);
    window->save_test_plan_to_file();
    // There is no wait between the save and the press: the write has to be still running for the
    // refusal to occur, and this line makes sure of it.
    ASSERT_TRUE(window->plan_session().busy());
    window->handle_pedal_change(true);
    window->handle_pedal_change(false);
    EXPECT_EQ(plot->center_text().value_or(QString()).toStdString(),
              "Нажатие педали не принято: идёт запись плана");
    wait_for_plan_work(*window);
    EXPECT_FALSE(plot->center_text().has_value());
    EXPECT_EQ(load(plan).elements[0].pins.size(), 1u);
}

TEST_F(Plans, APulledDriveShowsThePlanMissingInAPlanTabOnly) {
    files->set_last_reference_path(path("plan.uzf"));
    deliver(resistor_curve(1000.0), std::nullopt);
    // The window is not in a plan tab yet, so the plot stays. The same call in the write tab shows
    // the plan as missing and also drops the board from the session, unlike a save that fails
    // because its directory vanished, after which the board is kept.
    window->on_flash_disconnect();
    wait_for_plan_work(*window);
    EXPECT_TRUE(window->ivc_viewer()->isVisible());
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    window->on_flash_disconnect();
    wait_for_plan_work(*window);
    EXPECT_TRUE(widget<QLabel>("label_FileNotFound")->isVisible());
    EXPECT_FALSE(window->plan_session().board().has_value());
}

}  // namespace
}  // namespace tarvel::app::test
