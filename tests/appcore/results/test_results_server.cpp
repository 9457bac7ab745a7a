// The results store on a real PostgreSQL server: the same records as on SQLite, many
// instruments writing at once, and nothing lost or doubled when the server goes away or
// refuses the login.

#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

#include "appcore/results/results_destination.h"
#include "appcore/results/results_error.h"
#include "appcore/results/results_store.h"
#include "tests/appcore/results/postgres_server.h"
#include "tests/appcore/results/results_fixtures.h"
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

namespace tarvel::appcore::results {
namespace {

using test::PostgresServer;
using test::synthetic_board_test;
using test::SyntheticBoard;

// One server process serves the whole suite, because starting it is slow compared with making a
// database. Each test gets a database of its own on it, and the environment variables are set
// again before every test.
class ResultsServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Where PostgreSQL is missing, server_ stays null. SetUp() then skips each test before it
        // touches the pointer, and deleting null at the end does nothing.
        if (!PostgresServer::missing()) {
            server_ = new PostgresServer();
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        // Has to come before any use of server_. GTEST_SKIP returns from SetUp(), and GoogleTest
        // then leaves out the test body.
        if (const std::optional<QString> reason = PostgresServer::missing()) {
            GTEST_SKIP() << reason->toStdString();
        }
        // A test that stops the server may end before it starts it again, so the next test makes
        // sure that it runs.
        if (!server_->running()) {
            server_->start();
        }
        // libpq finds the password where a user keeps it; the spool is the user's too.
        qputenv("PGPASSFILE", QFile::encodeName(server_->password_file()));
        // Set in this process and inherited by the writers and command line programs started
        // later, so they all look for the spool below home_.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.path()));
        // Static, so the number goes on rising from test to test: results_1, results_2 and so on.
        // No test finds the rows of an earlier one.
        static int databases = 0;
        database_ = QStringLiteral("results_%1").arg(++databases);
        server_->create_database(database_);
    }

    ResultsUrl url() const { return parse_results_url(server_->url(database_)); }

    // Counts on the server, by a connection of the test's own.
    qint64 count(const QString& statement) const {
        // Stays -1 if the query gives no row, so a failed query cannot pass for a count of 0.
        qint64 value = -1;
        {
            ResultsStore store(url());  // the tables exist before they are counted
        }
        {
            // The connection and the query live in this inner block, because Qt wants no object
            // left that uses a connection when removeDatabase() is called.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "count");
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(parse_results_url(server_->url()).port);
            db.setUserName(QStringLiteral("tarvel"));
            db.setDatabaseName(database_);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
            if (query.next()) {
                value = query.value(0).toLongLong();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("count"));
        return value;
    }

    QProcess* start_writer(int count, int pins, const QString& label) {
        auto* writer = new QProcess();
        // The fixture owns the process from here on. The pointer returned is only borrowed and is
        // valid until the test ends.
        writers_.emplace_back(writer);
        // Keeps error output apart from standard output, whose lines the tests count.
        writer->setProcessChannelMode(QProcess::SeparateChannels);
        writer->start(
            test::build_root() + QStringLiteral("/tests/appcore/results/results_writer"),
            {server_->url(database_), QString::number(count), QString::number(pins), label});
        EXPECT_TRUE(writer->waitForStarted());
        return writer;
    }

    static PostgresServer* server_;
    QTemporaryDir home_;
    QString database_;
    // Declared last and so destroyed first: QProcess kills a writer that still runs before home_
    // is removed.
    std::vector<std::unique_ptr<QProcess>> writers_;
};

PostgresServer* ResultsServer::server_ = nullptr;

// The lines the writer printed until it ended.
QStringList finish(QProcess& writer) {
    // Gives only the output not read so far; a test that has already read some lines must put them
    // in front itself.
    EXPECT_TRUE(writer.waitForFinished(120000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    return QString::fromUtf8(writer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST_F(ResultsServer, KeepsWhatSQLiteKeeps) {
    SyntheticBoard board;
    board.pins = 230;
    board.failing = {4, 150};
    BoardTest recorded = synthetic_board_test(board);
    QImage photo(30, 20, QImage::Format_RGB32);
    photo.fill(Qt::darkBlue);
    recorded.plan_image = photo;

    ResultsStore store(url());
    const qint64 id = store.record(recorded);
    // Recording the same board test again must give the first id and not add a second row.
    EXPECT_EQ(store.record(recorded), id);
    const BoardTest read = store.load(id);
    EXPECT_EQ(read.uid, recorded.uid);
    EXPECT_EQ(read.started, recorded.started);
    EXPECT_EQ(read.verdict, BoardVerdict::FAILED);
    // The image may be loaded in another pixel format, and QImage treats images of different
    // formats as unequal, so it is converted first.
    EXPECT_EQ(read.plan_image->convertToFormat(QImage::Format_RGB32), photo);
    ASSERT_EQ(read.pins.size(), recorded.pins.size());
    // Pin 150 is one of the failing pins, 151 is its neighbour that passed, and 229 is the last of
    // the 230.
    EXPECT_EQ(read.pins[150].score, recorded.pins[150].score);
    EXPECT_EQ(read.pins[150].comment, recorded.pins[150].comment);
    EXPECT_EQ(read.pins[151].comment, recorded.pins[151].comment);
    EXPECT_EQ(read.pins[229].reference, recorded.pins[229].reference);
    EXPECT_EQ(read.pins[229].test, recorded.pins[229].test);

    ASSERT_EQ(store.list({std::nullopt, QStringLiteral("4711"), std::nullopt}).size(), 1u);
    const ResultsStats stats =
        store.stats({QStringLiteral("board.uzf"), std::nullopt, std::nullopt}, 5);
    EXPECT_EQ(stats.boards, 1);
    EXPECT_EQ(stats.failed, 1);
    // Up to five pins were asked for, but only pins 4 and 150 failed, so two come back.
    ASSERT_EQ(stats.pins.size(), 2u);
    EXPECT_EQ(stats.pins[0].failures, 1);
    EXPECT_TRUE(stats.plan_image);
}

TEST_F(ResultsServer, FourInstrumentsRecordAThousandBoardTestsAtOnce) {
    for (int i = 0; i < 4; ++i) {
        // All four are started before the first is waited for, so that their recordings overlap.
        // The different labels keep the board names distinct, which the DISTINCT count below
        // relies on.
        start_writer(250, 100, QStringLiteral("writer%1").arg(i));
    }
    for (const std::unique_ptr<QProcess>& writer : writers_) {
        const QStringList lines = finish(*writer);
        EXPECT_EQ(lines.size(), 250);
        // Every line must say recorded: a board test that went to the spool would leave this count
        // short of 250.
        EXPECT_EQ(lines.filter(QStringLiteral("recorded")).size(), 250);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM board_tests")), 1000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT board) FROM board_tests")), 1000);
    // 4 writers times 250 board tests times 100 pins makes 100000 rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pin_results")), 100000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pin_curves")), 100000);
    // Four programs opened the empty database at about the same time, and still only one version
    // row may be there.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schema_version")), 1);
}

TEST_F(ResultsServer, WhatTheStoppedServerMissedReachesItOnceInOrder) {
    QProcess* writer = start_writer(120, 100, QStringLiteral("line"));
    QString seen;
    // The newline in the searched text makes sure that the whole line has arrived. The loop also
    // ends when the writer falls silent for a minute or exits, and the ASSERT after it tells the
    // two cases apart.
    while (!seen.contains(QStringLiteral("recorded 30\n")) && writer->waitForReadyRead(60000)) {
        seen += QString::fromUtf8(writer->readAllStandardOutput());
    }
    ASSERT_TRUE(seen.contains(QStringLiteral("recorded 30\n")));
    // Stopped while the writer still has board tests to record, so the rest meet a server that is
    // gone.
    server_->stop();
    QStringList lines = seen.split('\n', Qt::SkipEmptyParts) + finish(*writer);
    EXPECT_EQ(lines.size(), 120);
    // How many were spooled depends on when the stop took effect, so only more than none is asked
    // for.
    EXPECT_GT(lines.filter(QStringLiteral("spooled")).size(), 0);

    server_->start();
    const test::ProgramRun sync = test::run_program(
        QStringLiteral("tarvel-cli"), {"results", "sync", "--results", server_->url(database_)});
    EXPECT_EQ(sync.status, 0) << sync.err.toStdString();
    // The number sent varies with the timing as well, so only the end of the line is compared:
    // nothing may be left waiting.
    EXPECT_TRUE(sync.out.endsWith(QStringLiteral(" sent, 0 waiting\n"))) << sync.out.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM board_tests")), 120);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT board) FROM board_tests")), 120);
    // In the order they were tested: the ids rise with the labels' numbers.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM board_tests a JOIN board_tests b ON a.id < b.id WHERE "
                  "CAST(substr(a.board, 6) AS INTEGER) > CAST(substr(b.board, 6) AS INTEGER)")),
              0);
    // A second run must find the spool empty, which shows that what was sent was also taken out of
    // it.
    const test::ProgramRun again = test::run_program(
        QStringLiteral("tarvel-cli"), {"results", "sync", "--results", server_->url(database_)});
    EXPECT_EQ(again.out, "0 sent, 0 waiting\n");
}

TEST_F(ResultsServer, ARefusedLoginKeepsTheBoardTestUntilTheServerTakesIt) {
    const QByteArray right = qgetenv("PGPASSFILE");
    // libpq reads the password file when it connects, so changing the variable is enough to have
    // the next login refused.
    qputenv("PGPASSFILE", QFile::encodeName(server_->password_file(false)));
    ResultsDestination destination(url(), home_.filePath(QStringLiteral("spool")));
    const BoardTest test = synthetic_board_test({});
    // A refusal is no exception here: the outcome has no id, counts one waiting board test and
    // carries the server's reason.
    const RecordOutcome refused = destination.record(test);
    EXPECT_FALSE(refused.id);
    EXPECT_EQ(refused.waiting, 1);
    EXPECT_TRUE(refused.problem.contains(QStringLiteral("password authentication failed")))
        << refused.problem.toStdString();
    // The problem text is meant to be shown, so it names the server in its display form and must
    // not contain the password.
    EXPECT_FALSE(refused.problem.contains(server_->password()));
    EXPECT_TRUE(refused.problem.contains(url().display()));

    qputenv("PGPASSFILE", right);
    // The same destination object is used on, so it has to connect anew and not hold on to the
    // refused login.
    const SyncOutcome synced = destination.sync();
    EXPECT_EQ(synced.sent, 1);
    EXPECT_EQ(synced.waiting, 0);
    EXPECT_TRUE(synced.problem.isEmpty()) << synced.problem.toStdString();
    // Sent again, as after a failure between the server's commit and the spool's removal.
    const RecordOutcome again = destination.record(test);
    EXPECT_TRUE(again.id);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM board_tests")), 1);
}

}  // namespace
}  // namespace tarvel::appcore::results
