// Boards tested in the desktop window's test tab: each walk is recorded with the curve shown
// on every pin the operator left, summed up, and its report saved on request.

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

#include "appcore/results/results_recorder.h"
#include "appcore/results/results_store.h"
#include "core/filemanager/board_files.h"
#include "tests/app/gui/plan_work.h"
#include "tests/app/gui/window_fixture.h"

namespace tarvel::app::test {
namespace {

using appcore::report::Verdict;
using appcore::results::ResultsRecorder;

// Walks a three-pin plan in the test tab with simulated resistor curves and compares what the
// window announces with what the results store holds. SetUp writes the plan and delivers a first
// curve; record_into attaches a recorder that the fixture owns and the window receives as a raw
// pointer. The tests call record_into first, then enter the tab, deliver curves and click.
// Recording completes some time after the click, so they wait for a summary, message or label
// before checking the outcome.
class BoardTests : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        std::vector<core::Pin> pins;
        // The pins differ threefold in resistance, so a curve that fits one is far from its
        // neighbour's. Their settings come from the window's current modes, so plan and delivered
        // curves belong to the same modes.
        for (double ohms : {1000.0, 3000.0, 9000.0}) {
            pins.emplace_back(0.0, 0.0, std::nullopt,
                              std::vector<core::Measurement>{core::Measurement(
                                  appcore::settings_from_modes(
                                      window->frequency(), window->voltage(), window->current()),
                                  resistor_curve(ohms), std::nullopt, std::nullopt, true)});
        }
        core::save_board_to_duza(path("plan.uzf").toStdString(),
                                 core::Board({core::Element(std::move(pins))}));
        // The file must already be saved here: the test tab takes its plan from this path.
        files->set_last_reference_path(path("plan.uzf"));
        // This pair is what a walk records when its test delivers nothing further.
        deliver(resistor_curve(1000.0), std::nullopt);
    }

    void record_into(const QString& url) {
        recorder = std::make_unique<ResultsRecorder>(appcore::results::parse_results_url(url),
                                                     path("spool"), QStringLiteral("bench-1"));
        window->set_results_recorder(recorder.get());
    }
    // Names the same database file that the SQLite tests pass to record_into, so results are read
    // back through a store of their own, not through the recorder.
    appcore::results::ResultsUrl store_url() const {
        return appcore::results::parse_results_url("sqlite:" + path("results.sqlite"));
    }
    // Plan work goes on after the tab switch returns; without the wait a test could act before the
    // plan is there.
    void enter_test_tab() {
        window->tab_widget->setCurrentIndex(index_of_tab(TabName::TEST_PLAN_TAB));
        wait_for_plan_work(*window);
    }
    void click(const char* name) {
        QTest::mouseClick(widget<QPushButton>(name), Qt::LeftButton);
        wait_for_plan_work(*window);
    }
    std::vector<appcore::results::BoardTestSummary> recorded() const {
        return appcore::results::ResultsStore(store_url()).list({});
    }

    std::unique_ptr<ResultsRecorder> recorder;
};

// One walk gives all three outcomes: 1 kOhm against 1 kOhm passes, 1 kOhm against 3 kOhm fails,
// and the third pin has no measurement.
TEST_F(BoardTests, TheWalkIsRecordedWithThePairShownOnEachPinLeft) {
    record_into("sqlite:" + path("results.sqlite"));
    enter_test_tab();
    ASSERT_TRUE(window->board_test_running());
    deliver_drawn(resistor_curve(1000.0), std::nullopt);  // pin 1 as planned
    click("push_button_right_test_plan");
    deliver_drawn(resistor_curve(1000.0), std::nullopt);  // pin 2 is 3 kOhm in the plan
    // Both answers are queued before the finishing click, because the window asks about the report
    // once the board ends.
    window->save_report = true;
    window->save_answers.push_back(path("report.html"));
    click("push_button_finish_test_plan");  // on pin 2; pin 3 never reached
    EXPECT_FALSE(window->board_test_running());

    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->summaries.isEmpty(); }, 30000));
    EXPECT_EQ(window->summaries[0],
              "Плата без метки: не прошла\nПрошли: 1, не прошли: 1, не измерены: 1\n"
              "Не прошли пины: 2");
    const auto list = recorded();
    ASSERT_EQ(list.size(), 1u);
    const appcore::results::BoardTest test =
        appcore::results::ResultsStore(store_url()).load(list[0].id);
    // The pin never reached still has its entry, so the record covers the whole plan and not just
    // the part walked.
    ASSERT_EQ(test.pins.size(), 3u);
    EXPECT_EQ(test.pins[0].verdict, Verdict::PASSED);
    EXPECT_EQ(test.pins[1].verdict, Verdict::FAILED);
    // The failed pin keeps the measured 1 kOhm curve, not the planned 3 kOhm one, and it comes
    // back from the store unchanged.
    EXPECT_EQ(test.pins[1].test->ivc, resistor_curve(1000.0));
    EXPECT_EQ(test.pins[2].verdict, Verdict::NOT_COMPARABLE);
    EXPECT_EQ(test.plan_name, "plan.uzf");
    EXPECT_EQ(test.instrument, "bench-1");
    EXPECT_DOUBLE_EQ(test.threshold, 0.15);

    QFile report(path("report.html"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(page.contains("plan.uzf"));
    // The closing tag shows that the page was written to its end.
    EXPECT_TRUE(page.contains("</html>"));
}

// Three walks end here in turn: the first by leaving the tab, the second by asking for a new
// board, the third, labelled 4711, by leaving again. The first two carry the pair from SetUp and
// no label.
TEST_F(BoardTests, ANewBoardOrLeavingTheTabEndsTheTestAndAWalkWithoutAPairRecordsNothing) {
    record_into("sqlite:" + path("results.sqlite"));
    enter_test_tab();
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::COMPARE_TAB));
    enter_test_tab();
    window->board_label = QStringLiteral("4711");
    click("push_button_new_board_test_plan");
    ASSERT_TRUE(window->board_test_running());
    // Pin 1 is 1 kOhm in the plan, so 3 kOhm makes board 4711 fail.
    deliver_drawn(resistor_curve(3000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::COMPARE_TAB));
    EXPECT_FALSE(window->board_test_running());

    ASSERT_TRUE(QTest::qWaitFor([this] { return window->summaries.size() == 3; }, 30000));
    QStringList boards;
    // The store lists the newest test first; prepending turns that into the order of the walks.
    for (const auto& summary : recorded()) {
        boards.prepend(summary.board);
    }
    EXPECT_EQ(boards, (QStringList{"", "", "4711"}));
    EXPECT_TRUE(window->summaries[2].startsWith("Плата 4711: не прошла"))
        << window->summaries[2].toStdString();

    // A cancelled label ends the board and starts none.
    enter_test_tab();
    // An empty optional stands for a cancelled dialog, unlike an empty label. The unlabelled walk
    // begun by entering the tab is ended by it and becomes the fourth record.
    window->board_label.reset();
    click("push_button_new_board_test_plan");
    EXPECT_FALSE(window->board_test_running());

    // No pair came while the board was walked (no measurer): nothing to record.
    make_window();
    files->set_last_reference_path(path("plan.uzf"));
    window->set_results_recorder(recorder.get());
    enter_test_tab();
    ASSERT_TRUE(window->board_test_running());
    click("push_button_finish_test_plan");
    // Destroying the recorder finishes its pending writes, so the count is final: three walks, the
    // one ended by the cancelled label, and none from the new window.
    recorder.reset();  // writes whatever was handed over
    EXPECT_EQ(recorded().size(), 4u);
}

// A failed save must reach the operator as a message that names the place, and no summary may
// suggest that the result was kept.
TEST_F(BoardTests, ABoardTestThatCannotBeKeptSaysSo) {
    record_into("sqlite:" + dir.path());  // a directory, not a database
    enter_test_tab();
    deliver_drawn(resistor_curve(1000.0), std::nullopt);
    click("push_button_finish_test_plan");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->informed.isEmpty(); }, 30000));
    EXPECT_TRUE(window->informed[0].startsWith("Проверка платы не сохранена.\n"));
    EXPECT_TRUE(window->informed[0].contains(dir.path()));
    EXPECT_TRUE(window->summaries.isEmpty());
}

TEST_F(BoardTests, ResultsWaitingForTheServerAreShown) {
    // Nothing listens on port 1 of the loopback: the board test goes to the spool.
    record_into(QStringLiteral("postgresql://tarvel@127.0.0.1:1/results"));
    enter_test_tab();
    deliver_drawn(resistor_curve(1000.0), std::nullopt);
    click("push_button_finish_test_plan");
    QLabel* waiting = widget<QLabel>("label_results_waiting");
    ASSERT_TRUE(QTest::qWaitFor([waiting] { return waiting->isVisible(); }, 30000));
    EXPECT_EQ(waiting->text(), "Ждут отправки на сервер: 1");
    // A spooled test counts as kept: the summary still appears although the server has not
    // received it.
    EXPECT_EQ(window->summaries.size(), 1);
}

}  // namespace
}  // namespace tarvel::app::test
