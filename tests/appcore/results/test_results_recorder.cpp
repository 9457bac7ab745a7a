// Recording as the window does: the board is handed over and recorded in the recorder's own
// thread, in order, and what was handed over is written even when the recorder goes at once.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "appcore/results/results_recorder.h"
#include "appcore/results/results_store.h"
#include "tests/appcore/report/report_fixtures.h"

namespace tarvel::appcore::results {
namespace {

namespace fx = test;

// GoogleTest builds a new fixture for each test, so each one has its own database file and spool
// directory and sees nothing that another test recorded.
class Recorder : public ::testing::Test {
  protected:
    ResultsUrl url() const { return parse_results_url("sqlite:" + dir_.filePath("r.sqlite")); }

    // Makes a board of three pins to compare with plan_: the first matches, the second has no
    // measurement at all, and the third takes third_ohms where the plan has 2000. So 2000 gives a
    // matching third pin and 8000 a failing one.
    BoardTestRequest request(const QString& board, double third_ohms) const {
        BoardTestRequest request;
        request.plan = plan_;
        request.tested = fx::board_of({{fx::test_measurement(fx::resistor_curve(1000))},
                                       {},
                                       {fx::test_measurement(fx::resistor_curve(third_ohms))}});
        request.plan_path = QStringLiteral("/media/drive/Reference/board.uzf");
        request.board = board;
        request.started = QDateTime::currentDateTimeUtc();
        request.ended = request.started.addSecs(30);
        request.threshold = 0.15;
        return request;
    }

    const std::shared_ptr<const core::Board> plan_ = std::make_shared<const core::Board>(
        fx::board_of({{fx::reference_measurement(fx::resistor_curve(1000))},
                      {fx::reference_measurement(fx::resistor_curve(1000))},
                      {fx::reference_measurement(fx::resistor_curve(2000))}}));
    // Removed with its contents when the fixture goes. The recorders are locals of the test
    // bodies, so they are gone by then and no longer write here.
    QTemporaryDir dir_;
};

TEST_F(Recorder, RecordsTheHandedOverBoardAndReportsBack) {
    ResultsRecorder recorder(url(), dir_.filePath("spool"), QStringLiteral("bench-1"));
    // Connected before record(), because a spy holds only what is emitted after it was made.
    QSignalSpy recorded(&recorder, &ResultsRecorder::board_test_recorded);
    recorder.record(request(QStringLiteral("4711"), 8000));
    // wait() runs an event loop until the signal comes, so the 30 seconds are used up only when
    // the test fails.
    ASSERT_TRUE(recorded.wait(30000));

    const auto test = recorded[0][0].value<std::shared_ptr<const BoardTest>>();
    const auto outcome = recorded[0][1].value<RecordOutcome>();
    ASSERT_TRUE(outcome.id);
    EXPECT_EQ(test->plan_name, "board.uzf");
    EXPECT_EQ(test->instrument, "bench-1");
    // One failed pin decides the board, although another pin could not be compared.
    EXPECT_EQ(test->verdict, BoardVerdict::FAILED);
    EXPECT_EQ(test->pins[1].verdict, report::Verdict::NOT_COMPARABLE);  // not measured
    EXPECT_EQ(test->pins[2].verdict, report::Verdict::FAILED);
    // Read through a second store on the same URL, so the check is on the database and not on the
    // object the signal carried.
    EXPECT_EQ(ResultsStore(url()).load(*outcome.id).board, "4711");
}

TEST_F(Recorder, WritesEverythingHandedOverBeforeItGoes) {
    {
        // The recorder lives only in this block and no signal is waited for, so its destructor has
        // to finish the three recordings before the list is read.
        ResultsRecorder recorder(url(), dir_.filePath("spool"), QStringLiteral("bench-1"));
        for (const char* board : {"1", "2", "3"}) {
            recorder.record(request(QString::fromLatin1(board), 2000));
        }
    }
    QStringList boards;
    for (const BoardTestSummary& summary : ResultsStore(url()).list({})) {
        // The list comes newest first, so prepending turns 3, 2, 1 back into the order of
        // recording.
        boards.prepend(summary.board);
    }
    EXPECT_EQ(boards, (QStringList{"1", "2", "3"}));
}

TEST_F(Recorder, SaysWhyNothingWasKept) {
    // The URL names the directory itself, which SQLite cannot open as a database file.
    ResultsRecorder recorder(parse_results_url("sqlite:" + dir_.path()), dir_.filePath("spool"),
                             QStringLiteral("bench-1"));
    QSignalSpy failed(&recorder, &ResultsRecorder::board_test_failed);
    recorder.record(request(QStringLiteral("4711"), 2000));
    ASSERT_TRUE(failed.wait(30000));
    EXPECT_TRUE(failed[0][1].toString().contains(dir_.path()))
        << failed[0][1].toString().toStdString();
    // The failure signal still carries the board test, so the receiver has it although nothing was
    // stored.
    EXPECT_TRUE(failed[0][0].value<std::shared_ptr<const BoardTest>>());
}

TEST_F(Recorder, ASpoolThatCannotBeSentIsNoLostBoardTest) {
    // A server nobody answers on: the board test waits in the spool.
    const ResultsUrl server =
        parse_results_url(QStringLiteral("postgresql://tester@127.0.0.1:1/r"));
    {
        ResultsRecorder recorder(server, dir_.filePath("spool"), QStringLiteral("bench-1"));
        QSignalSpy recorded(&recorder, &ResultsRecorder::board_test_recorded);
        recorder.record(request(QStringLiteral("4711"), 2000));
        // A board test that only reached the spool is reported as recorded, not as failed.
        ASSERT_TRUE(recorded.wait(30000));
    }
    const QDir spool(dir_.filePath("spool"));
    const QStringList files = spool.entryList({QStringLiteral("spool-*.sqlite")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(spool.filePath(files[0]));
    // The spool file keeps its name but loses its content, so the next recorder finds a file it
    // cannot read as a database.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a database");
    file.close();

    ResultsRecorder recorder(server, dir_.filePath("spool"), QStringLiteral("bench-1"));
    QSignalSpy sync_failed(&recorder, &ResultsRecorder::sync_failed);
    QSignalSpy board_failed(&recorder, &ResultsRecorder::board_test_failed);
    recorder.sync();
    ASSERT_TRUE(sync_failed.wait(30000));
    // Checked only after sync_failed has arrived. This recorder was handed no board test, so a
    // failed sync must not be reported as one that was lost.
    EXPECT_TRUE(board_failed.isEmpty());
}

}  // namespace
}  // namespace tarvel::appcore::results
