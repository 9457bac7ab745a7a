/*
 * Drives the watchdog over temporary directories, where plugging in and pulling a volume means
 * making and removing a subdirectory. Outside the last test, which runs it in a thread, poll and
 * check_external_media are called directly, so each step is complete when the call returns and a
 * QSignalSpy can be read at once. The spies check the main rule: a change between connected and
 * disconnected is reported once, with the board files found.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cmath>

#include "app/filemanager/external_media_watchdog.h"
#include "core/errors.h"
#include "tests/app/filemanager/media_fixture.h"
#include "tests/support/test_support.h"

namespace tarvel::app::test {
namespace {

const QString BOARDS = QStringLiteral("Reference");
const QString SHOTS = QStringLiteral("Tarvel K");

// A QObject cannot be copied or moved; returning one works because it is built straight in the
// caller's variable. The MediaDir must outlive it, as its destructor removes the directory.
ExternalMediaWatchdog watchdog_on(const MediaDir& media, MountEnvironment env = desktop()) {
    return ExternalMediaWatchdog(5.0, media.path(), BOARDS, SHOTS, std::move(env));
}

using Report = std::pair<ExternalMediaState, QStringList>;

Report report_of(const QSignalSpy& spy, int i) {
    return {spy.at(i).at(0).value<ExternalMediaState>(), spy.at(i).at(1).toStringList()};
}

TEST(ExternalMediaWatchdog, PollIntervalFollowsTheCheckFrequency) {
    // The interval is the period in whole milliseconds: 1000 / 5 = 200, and 1000 / 3 = 333.3 gives
    // 333.
    EXPECT_EQ(ExternalMediaWatchdog(5.0, std::nullopt, BOARDS, SHOTS).poll_interval(), 200);
    EXPECT_EQ(ExternalMediaWatchdog(3.0, std::nullopt, BOARDS, SHOTS).poll_interval(), 333);
    // NaN needs its own case: it compares false with every number, so a plain test for frequency
    // <= 0 would let it through.
    for (double frequency : {0.0, -1.0, std::nan("")}) {
        EXPECT_THROW(ExternalMediaWatchdog(frequency, std::nullopt, BOARDS, SHOTS), ValueError)
            << frequency;
    }
}

TEST(ExternalMediaWatchdog, TakesTheFirstMountedEntryAndFilesCount) {
    MediaDir media;
    media.plug(QStringLiteral("A-not-mounted"));
    media.plug(QStringLiteral("B-drive"));
    // A-not-mounted sorts before B-drive but is absent from the mount table, so being in the
    // directory is not enough on the instrument.
    ExternalMediaWatchdog instrument_watchdog(
        5.0, media.path(), BOARDS, SHOTS,
        instrument("/dev/null on " + media.volume("B-drive") + " type vfat (rw)\n",
                   QStringLiteral("/dev")));
    instrument_watchdog.check_external_media();
    EXPECT_EQ(instrument_watchdog.media_name(), QStringLiteral("B-drive"));
    EXPECT_EQ(instrument_watchdog.external_media_full_path(), media.volume("B-drive"));

    MediaDir files;
    make_file(files.volume("only-a-file"));
    ExternalMediaWatchdog desktop_watchdog = watchdog_on(files);
    desktop_watchdog.check_external_media();
    EXPECT_EQ(desktop_watchdog.media_name(), QStringLiteral("only-a-file"));
}

TEST(ExternalMediaWatchdog, ReportsConnectionChangesOnlyAtPolls) {
    MediaDir media;
    media.plug(QStringLiteral("DRIVE"));
    // This also makes the board directory that the files below need; c.uzf itself is a directory
    // with a matching suffix.
    QDir().mkpath(media.volume("DRIVE/" + BOARDS + "/c.uzf"));
    for (const char* name : {"b.uzf", "a.UZF", "d.txt"}) {
        make_file(media.volume("DRIVE/" + BOARDS + "/" + name));
    }
    // Only what a save may replace is offered: the user's own alias, not a link that leads
    // off the drive (one save would destroy what it names), nor a FIFO.
    const QString boards = media.volume("DRIVE/" + BOARDS + "/");
    ASSERT_TRUE(QFile::link(QStringLiteral("b.uzf"), boards + "e.uzf"));
    const QTemporaryDir elsewhere;
    make_file(elsewhere.filePath(QStringLiteral("x.uzf")));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("x.uzf")), boards + "f.uzf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), boards + "g.uzf"));
    ASSERT_EQ(::mkfifo((boards + "h.uzf").toUtf8().constData(), 0600), 0);
    ExternalMediaWatchdog watchdog = watchdog_on(media);
    QSignalSpy spy(&watchdog, &ExternalMediaWatchdog::external_media_state_changed);

    watchdog.poll();  // present at start
    ASSERT_EQ(spy.count(), 1);
    // a.UZF shows that the suffix matches in either case. The link e.uzf stays on the drive and is
    // listed; d.txt, the directory c.uzf, the outside links f and g and the FIFO h are left out.
    EXPECT_EQ(report_of(spy, 0),
              Report(ExternalMediaState::CONNECTED,
                     {QStringLiteral("a.UZF"), QStringLiteral("b.uzf"), QStringLiteral("e.uzf")}));
    EXPECT_TRUE(QDir(media.volume("DRIVE/" + SHOTS)).exists());

    watchdog.poll();  // no change
    media.pull(QStringLiteral("DRIVE"));
    media.plug(QStringLiteral("OTHER"));
    watchdog.poll();  // swapped between ticks: still connected
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(watchdog.media_name(), QStringLiteral("OTHER"));

    media.pull(QStringLiteral("OTHER"));
    watchdog.poll();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(report_of(spy, 1), Report(ExternalMediaState::DISCONNECTED, {}));
}

TEST(ExternalMediaWatchdog, ADriveFirstSeenOnDemandIsStillReported) {
    MediaDir media;
    ExternalMediaWatchdog watchdog = watchdog_on(media);
    QSignalSpy spy(&watchdog, &ExternalMediaWatchdog::external_media_state_changed);
    watchdog.poll();
    media.plug(QStringLiteral("DRIVE"));
    // A poll that compared only with the state left by this check would see no change, yet the
    // drive must still be reported exactly once.
    watchdog.check_external_media();  // as the GUI thread does for a screenshot
    watchdog.poll();
    // One signal in all: the poll on the empty directory reported nothing, since a start without a
    // drive is no change.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(report_of(spy, 0).first, ExternalMediaState::CONNECTED);

    media.pull(QStringLiteral("DRIVE"));
    watchdog.check_external_media();
    watchdog.poll();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(report_of(spy, 1).first, ExternalMediaState::DISCONNECTED);
}

TEST(ExternalMediaWatchdog, ABoardDirectoryThatCannotBeMadeGivesAnEmptyList) {
    MediaDir media;
    media.plug(QStringLiteral("DRIVE"));
    make_file(media.volume("DRIVE/" + BOARDS));  // a file in the way
    ExternalMediaWatchdog watchdog = watchdog_on(media);
    QSignalSpy spy(&watchdog, &ExternalMediaWatchdog::external_media_state_changed);
    const QString log = tarvel::test::capture_stderr([&] { watchdog.poll(); });
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(report_of(spy, 0), Report(ExternalMediaState::CONNECTED, {}));
    EXPECT_TRUE(log.contains("Failed to create directory for boards: " + media.volume("DRIVE")))
        << log.toStdString();
}

TEST(ExternalMediaWatchdog, WithoutMediaDirectoryNothingIsEverReported) {
    ExternalMediaWatchdog watchdog(5.0, std::nullopt, BOARDS, SHOTS, desktop());
    QSignalSpy spy(&watchdog, &ExternalMediaWatchdog::external_media_state_changed);
    watchdog.poll();
    watchdog.poll();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(watchdog.external_media_full_path());
}

TEST(ExternalMediaWatchdog, AMissingMediaDirectoryIsLoggedOnceUntilASearchSucceeds) {
    MediaDir parent;
    const QString missing = parent.volume("media");
    ExternalMediaWatchdog watchdog(5.0, missing, BOARDS, SHOTS, desktop());
    const QString message = "Error occurred while searching for an external media: ";
    const QString first = tarvel::test::capture_stderr([&] {
        for (int i = 0; i < 5; ++i) {
            watchdog.poll();
        }
    });
    EXPECT_EQ(first.count(message), 1) << first.toStdString();
    EXPECT_TRUE(first.contains(missing));
    EXPECT_FALSE(watchdog.external_media_full_path());

    QDir().mkpath(missing);
    // An existing but empty directory is a successful search although no drive is found, which
    // arms the message for the next failure.
    watchdog.poll();  // succeeds: empty
    QDir(missing).removeRecursively();
    const QString again = tarvel::test::capture_stderr([&] {
        watchdog.poll();
        watchdog.poll();
    });
    EXPECT_EQ(again.count(message), 1) << again.toStdString();
}

TEST(ExternalMediaWatchdog, PollsInItsOwnThreadAndReportsADriveComingAndGoing) {
    MediaDir media;
    // No parent, because moveToThread refuses an object that has one; deleteLater on finished
    // frees it instead. At 50 checks a second a poll is due every 20 ms.
    auto* watchdog = new ExternalMediaWatchdog(50.0, media.path(), BOARDS, SHOTS, desktop());
    QThread thread;
    watchdog->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, watchdog, &QObject::deleteLater);
    QThread* polled_in = nullptr;
    // A direct connection runs the lambda in the emitting thread, so polled_in records where the
    // poll ran.
    QObject::connect(
        watchdog, &ExternalMediaWatchdog::external_media_state_changed, watchdog,
        [&polled_in] { polled_in = QThread::currentThread(); }, Qt::DirectConnection);
    // A receiver in this thread, as the file manager is: the report arrives queued.
    QObject receiver;
    std::vector<ExternalMediaState> states;
    // The receiver lives in this thread, so the lambda runs here and states needs no lock;
    // qWaitFor delivers the queued calls.
    QObject::connect(
        watchdog, &ExternalMediaWatchdog::external_media_state_changed, &receiver,
        [&states](ExternalMediaState state, const QStringList&) { states.push_back(state); });
    thread.start();
    QMetaObject::invokeMethod(watchdog, &ExternalMediaWatchdog::start, Qt::QueuedConnection);

    // It does not matter whether the first poll comes before or after this, as an empty directory
    // is not reported.
    media.plug(QStringLiteral("DRIVE"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return states.size() == 1; }, 5000));
    // The drive is pulled only once its arrival was received; removed sooner, it could come and go
    // unseen between two polls.
    media.pull(QStringLiteral("DRIVE"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return states.size() == 2; }, 5000));
    EXPECT_EQ(states, (std::vector<ExternalMediaState>{ExternalMediaState::CONNECTED,
                                                       ExternalMediaState::DISCONNECTED}));
    EXPECT_EQ(polled_in, &thread);

    // Blocks until stop has run in the watchdog's thread, which needs that thread's event loop, so
    // it comes before quit. The wait is needed because a QThread must not be destroyed while it
    // runs.
    QMetaObject::invokeMethod(watchdog, &ExternalMediaWatchdog::stop, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

}  // namespace
}  // namespace tarvel::app::test
