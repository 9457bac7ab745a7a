// The results store on SQLite: what is recorded comes back whole and once, lists and figures
// answer what a repair shop asks, and a database that cannot be used says why and is left as
// it is.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>

#include "appcore/results/results_error.h"
#include "appcore/results/results_schema.h"
#include "appcore/results/results_store.h"
#include "tests/appcore/results/results_fixtures.h"
#include "tests/support/test_support.h"

namespace tarvel::appcore::results {
namespace {

using test::synthetic_board_test;
using test::SyntheticBoard;

// Used to compare a database file before and after an attempt to open it. If the file cannot be
// read, the failure is noted and the result is empty.
QByteArray file_bytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Each test works on a database file in its own temporary directory. The file does not exist until
// a store or the test itself makes it.
class ResultsStoreTest : public ::testing::Test {
  protected:
    QString path() const { return dir_.filePath(QStringLiteral("results.sqlite")); }
    ResultsUrl url() const { return parse_results_url(QStringLiteral("sqlite:") + path()); }

    // Runs one statement on the file behind the store's back.
    void tamper(const QString& statement) const {
        {
            // The block ends the connection and the query before removeDatabase(), which Qt
            // requires, and the file is closed again when the store next opens it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "tamper");
            db.setDatabaseName(path());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    }

    QTemporaryDir dir_;
};

TEST_F(ResultsStoreTest, ARecordedBoardTestReadsBackWhole) {
    SyntheticBoard board;
    board.pins = 25;
    board.failing = {3, 17};
    BoardTest recorded = synthetic_board_test(board);
    // Pin 5 becomes one that was not measured: no score and no test curve. Both must come back as
    // absent, not as zero or an empty curve.
    recorded.pins[5].verdict = report::Verdict::NOT_COMPARABLE;
    recorded.pins[5].score.reset();
    recorded.pins[5].test.reset();
    // A delay of exactly 0 is a value of its own and must not be read back as missing or as a
    // default.
    recorded.pins[6].reference->settings.precharge_delay = 0.0;
    // Worked out again because a pin's verdict was changed by hand. Pins 3 and 17 still fail, so
    // the board stays FAILED.
    recorded.verdict = board_verdict(recorded.pins);
    QImage photo(40, 20, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    recorded.plan_image = photo;

    ResultsStore store(url());
    // A new store on a file that is not there creates the tables, so no setup is needed before
    // record().
    const BoardTest read = store.load(store.record(recorded));

    EXPECT_EQ(read.uid, recorded.uid);
    EXPECT_EQ(read.plan_name, recorded.plan_name);
    EXPECT_EQ(read.plan_hash, recorded.plan_hash);
    EXPECT_EQ(read.board, recorded.board);
    EXPECT_EQ(read.instrument, recorded.instrument);
    EXPECT_EQ(read.started, recorded.started);
    EXPECT_EQ(read.ended, recorded.ended);
    EXPECT_EQ(read.threshold, recorded.threshold);
    EXPECT_EQ(read.verdict, BoardVerdict::FAILED);
    ASSERT_TRUE(read.plan_image);
    // Converted first, since QImage compares images of different formats as unequal.
    EXPECT_EQ(read.plan_image->convertToFormat(QImage::Format_RGB32), photo);
    ASSERT_EQ(read.pins.size(), recorded.pins.size());
    for (std::size_t i = 0; i < read.pins.size(); ++i) {
        const PinResult& a = read.pins[i];
        const PinResult& b = recorded.pins[i];
        // Adds the pin's index to the message of any check that fails in this round.
        SCOPED_TRACE(i);
        EXPECT_EQ(row_place(a).element, row_place(b).element);
        EXPECT_EQ(row_place(a).pin, row_place(b).pin);
        EXPECT_EQ(a.test_place.has_value(), b.test_place.has_value());
        EXPECT_EQ(a.test_element, b.test_element);
        EXPECT_EQ(a.paired_by, b.paired_by);
        EXPECT_EQ(a.element_name, b.element_name);
        EXPECT_EQ(a.comment, b.comment);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.modes, b.modes);
        // Compared exactly and not within a tolerance, so numbers must pass through the database
        // without being rounded.
        EXPECT_EQ(a.score, b.score);
        EXPECT_EQ(a.verdict, b.verdict);
        EXPECT_EQ(a.explanation, b.explanation);
        EXPECT_EQ(a.reference, b.reference);
        EXPECT_EQ(a.test, b.test);
    }
}

TEST_F(ResultsStoreTest, ABoardTestSentAgainIsRecordedOnce) {
    const BoardTest test = synthetic_board_test({});
    ResultsStore store(url());
    const qint64 id = store.record(test);
    // The second call must find the stored board test and return its id instead of adding a row or
    // failing.
    EXPECT_EQ(store.record(test), id);
    EXPECT_EQ(store.list({}).size(), 1u);
}

TEST_F(ResultsStoreTest, ListsTheMatchingBoardTestsNewestFirst) {
    // A fixed day in UTC keeps the expected order and days the same in every time zone.
    const QDateTime day = QDateTime(QDate(2027, 1, 2), QTime(9, 0), Qt::UTC);
    ResultsStore store(url());
    // Recorded out of order: the list goes by start.
    for (const auto& [board, plan, hours] :
         std::vector<std::tuple<QString, QString, int>>{{"b", "one.uzf", 2},
                                                        {"a", "one.uzf", 0},
                                                        {"c", "two.uzf", 30},
                                                        {"a", "two.uzf", 50}}) {
        SyntheticBoard synthetic;
        synthetic.board = board;
        synthetic.plan = plan;
        // Hours are counted from 9:00 on 2 January, so 30 is 15:00 on the 3rd and 50 is 11:00 on
        // the 4th.
        synthetic.started = day.addSecs(3600 * hours);
        store.record(synthetic_board_test(synthetic));
    }
    // The filter's fields are the plan, the board and the earliest start; an empty one does not
    // restrict, and those given must all match. The earliest start is included: with 2 hours,
    // board b, which started at exactly that time, is still listed. No match gives an empty list,
    // not an error.
    const struct {
        ResultsFilter filter;
        QStringList boards;
    } cases[] = {
        {{}, {"a", "c", "b", "a"}},
        {{QStringLiteral("one.uzf"), std::nullopt, std::nullopt}, {"b", "a"}},
        {{std::nullopt, QStringLiteral("a"), std::nullopt}, {"a", "a"}},
        {{std::nullopt, std::nullopt, day.addSecs(3600 * 2)}, {"a", "c", "b"}},
        {{QStringLiteral("two.uzf"), QStringLiteral("a"), day}, {"a"}},
        {{QStringLiteral("three.uzf"), std::nullopt, std::nullopt}, {}},
    };
    for (const auto& [filter, boards] : cases) {
        QStringList listed;
        for (const BoardTestSummary& summary : store.list(filter)) {
            listed << summary.board;
        }
        EXPECT_EQ(listed, boards) << listed.join(',').toStdString();
    }
}

TEST_F(ResultsStoreTest, StatsCountTheBoardsAndThePinsThatFailMost) {
    const QDateTime day = QDateTime(QDate(2027, 1, 2), QTime(9, 0), Qt::UTC);
    ResultsStore store(url());
    // Each entry is the set of failing pins and the hours after the first day's 9:00. That makes
    // three boards on the first day, one of them failed, and two on the second, again with one
    // failed.
    const std::vector<std::pair<std::set<int>, int>> boards = {
        {{}, 0}, {{}, 0}, {{4}, 0}, {{4, 7}, 24}, {{}, 24}};
    for (const auto& [failing, hours] : boards) {
        SyntheticBoard synthetic;
        synthetic.failing = failing;
        synthetic.started = day.addSecs(3600 * hours);
        store.record(synthetic_board_test(synthetic));
    }
    BoardTest incomplete = synthetic_board_test({});
    // A pin that could not be compared, on a board with no failing pin, makes the board
    // incomplete. It counts neither as passed nor as failed, and pin 2 must not turn up among the
    // failing pins.
    incomplete.pins[2].verdict = report::Verdict::NOT_COMPARABLE;
    incomplete.verdict = board_verdict(incomplete.pins);
    incomplete.plan_name = QStringLiteral("other.uzf");
    store.record(incomplete);

    const ResultsStats all = store.stats({}, 10);
    EXPECT_EQ(all.boards, 6);
    EXPECT_EQ(all.passed, 3);
    EXPECT_EQ(all.failed, 2);
    EXPECT_EQ(all.not_complete, 1);
    // The yield is taken over all boards, the incomplete one included: 3 passed of 6 is 0.5, where
    // leaving it out would give 3 of 5.
    EXPECT_DOUBLE_EQ(all.yield(), 0.5);
    ASSERT_EQ(all.pins.size(), 2u);
    // The pin with the most failures comes first: pin 4 failed on two boards, pin 7 on one.
    EXPECT_EQ(all.pins[0].pin, 4u);
    EXPECT_EQ(all.pins[0].failures, 2);
    EXPECT_EQ(all.pins[0].element_name, "U1");
    EXPECT_EQ(all.pins[0].x, 40.0);
    EXPECT_EQ(all.pins[1].pin, 7u);
    EXPECT_EQ(all.pins[1].failures, 1);
    ASSERT_EQ(all.days.size(), 2u);
    EXPECT_EQ(all.days[0].day, "2027-01-02");
    // Three of the five boards and the incomplete one, whose start is the fixture's default, fall
    // on this day; two of the four passed.
    EXPECT_EQ(all.days[0].boards, 4);
    EXPECT_EQ(all.days[0].passed, 2);

    // Starts at 9:00 on the second day, exactly when its two boards started, so both count. Only
    // the one with pins 4 and 7 failed, which gives each pin one failure.
    const ResultsStats later =
        store.stats({QStringLiteral("board.uzf"), std::nullopt, day.addDays(1)}, 10);
    EXPECT_EQ(later.boards, 2);
    EXPECT_EQ(later.failed, 1);
    ASSERT_EQ(later.pins.size(), 2u);
    EXPECT_EQ(later.pins[0].failures, 1);
    // The limit cuts the list of pins: two have failed, and one is returned.
    EXPECT_EQ(store.stats({}, 1).pins.size(), 1u);
}

TEST_F(ResultsStoreTest, ADatabaseItCannotUseIsRefusedAndLeftAsItIs) {
    // Each case makes a file the store must refuse and names the words its error has to contain.
    const struct {
        const char* name;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"not a database",
         [this] {
             QFile file(path());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // 45 bytes written 200 times give 9000, so the file is refused for its content and
             // not for being too short.
             file.write(QByteArray("these are not the tables you are looking for\n").repeated(200));
         },
         "file is not a database"},
        {"a newer schema",
         [this] {
             { ResultsStore store(url()); }
             // The store before it has made a valid database and closed it, so the version number
             // is the only thing wrong with the file.
             tamper(QStringLiteral("UPDATE schema_version SET version = 99"));
         },
         "its schema version 99 is newer than this program's 2; update the program"},
    };
    for (const auto& [name, make, reason] : cases) {
        SCOPED_TRACE(name);
        // Clears away the file of the case before. In the first round there is none, and the
        // failed removal does not matter.
        QFile::remove(path());
        make();
        // Read after the file was made, so the comparison at the end covers only what the refused
        // opening did to it.
        const QByteArray before = file_bytes(path());
        try {
            ResultsStore store(url());
            ADD_FAILURE() << "opened";
        } catch (const ResultsError& error) {
            // The message must give the reason and also the path, so that a user knows which file
            // is meant.
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(path().toStdString()), std::string::npos);
        }
        EXPECT_EQ(file_bytes(path()), before);
    }
}

// The immutable flag stops root too, for whom a mode of 0444 means nothing; an immutable file
// cannot have its mode changed, so the flag is set last and cleared first.
bool set_immutable(const QString& path, bool immutable) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    int flags = 0;
    // The present flags are read first so that only the immutable bit changes. If opening or
    // reading fails, done is false and the second ioctl is not reached, so flags that were never
    // read are not written back.
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return done;
}

// For an ordinary user the file mode alone is enough, so the flag is touched only when the
// effective user is root. Returns false if any step fails, for example on a file system without
// such flags, and the test is then skipped.
bool make_read_only(const QString& path, bool read_only) {
    if (!read_only && geteuid() == 0 && !set_immutable(path, false)) {
        return false;
    }
    if (!QFile::setPermissions(path, read_only ? QFile::ReadOwner | QFile::ReadGroup
                                               : QFile::ReadOwner | QFile::WriteOwner)) {
        return false;
    }
    return !read_only || geteuid() != 0 || set_immutable(path, true);
}

TEST_F(ResultsStoreTest, AReadOnlyDatabaseIsReadButNotWritten) {
    { ResultsStore(url()).record(synthetic_board_test({})); }
    if (!make_read_only(path(), true)) {
        GTEST_SKIP() << "this file system cannot make the database file read-only for root";
    }
    // Whatever is thrown inside, the file must be made writable again: an immutable file cannot be
    // deleted, even by root, and the temporary directory could not be removed.
    try {
        ResultsStore store(url());
        EXPECT_EQ(store.list({}).size(), 1u);
        EXPECT_THROW(
            {
                try {
                    store.record(synthetic_board_test({}));
                } catch (const ResultsError& error) {
                    EXPECT_NE(std::string(error.what()).find("readonly"), std::string::npos)
                        << error.what();
                    // Thrown on after its text was checked, because EXPECT_THROW has to see the
                    // exception itself.
                    throw;
                }
            },
            ResultsError);
        // The store must still be able to read after the refused write, and the list must be
        // unchanged.
        EXPECT_EQ(store.list({}).size(), 1u);
    } catch (...) {
        make_read_only(path(), false);
        throw;
    }
    make_read_only(path(), false);
}

// A file size limit stands in for a full disk: writes beyond it fail as they would on one.
class FileSizeLimit {
  public:
    // The signal is ignored before the limit is lowered, since by default SIGXFSZ ends the
    // process; ignored, it leaves the write to fail with an error. Only the soft limit is changed,
    // because a lowered hard limit could not be raised again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in the reverse order: the limit is lifted first, so the old signal handling is never
    // in force while the low limit still holds.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(ResultsStoreTest, AFullDiskRecordsNothingAndTheNextRecordingWorks) {
    ResultsStore store(url());
    store.record(synthetic_board_test({}));
    SyntheticBoard large;
    large.pins = 400;
    const BoardTest test = synthetic_board_test(large);
    {
        // Leaves 8192 bytes beyond the present size, too few for a board test of 400 pins, so the
        // recording starts and then runs out of room. The limit holds for every file this process
        // writes, and the block keeps it to this one call.
        const FileSizeLimit full(static_cast<rlim_t>(QFile(path()).size() + 8192));
        EXPECT_THROW(store.record(test), ResultsError);
    }
    // The failed recording must be undone as a whole: only the first board test is listed, with no
    // part of the large one.
    EXPECT_EQ(store.list({}).size(), 1u);
    // The same store object must go on working after the failure, without being opened again.
    const qint64 id = store.record(test);
    EXPECT_EQ(store.load(id).pins.size(), 400u);
    EXPECT_EQ(store.list({}).size(), 2u);
}

// The instrument's window and a script may record into one file at the same moment.
TEST_F(ResultsStoreTest, TwoProgramsRecordIntoOneFileAtOnce) {
    std::vector<std::unique_ptr<QProcess>> writers;
    // Both programs are started before either is waited for, so that they write to the file at the
    // same time.
    for (const char* label : {"window", "script"}) {
        auto& writer = writers.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Changes the environment of the child only, so that anything it spools lands in the
        // temporary directory and not in the user's own data.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir_.path());
        writer->setProcessEnvironment(environment);
        writer->start(test::build_root() + QStringLiteral("/tests/appcore/results/results_writer"),
                      {QStringLiteral("sqlite:") + path(), QStringLiteral("60"),
                       QStringLiteral("50"), QString::fromLatin1(label)});
    }
    for (const auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(120000));
        // A writer that met a locked file and gave up would show here or in the count below.
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardOutput().toStdString();
    }
    ResultsStore store(url());
    // Two writers with 60 board tests each make 120. The boards are numbered from 0, so script-59
    // is the last one of its writer.
    EXPECT_EQ(store.list({}).size(), 120u);
    EXPECT_EQ(store.list({std::nullopt, QStringLiteral("script-59"), std::nullopt}).size(), 1u);
}

}  // namespace
}  // namespace tarvel::appcore::results
