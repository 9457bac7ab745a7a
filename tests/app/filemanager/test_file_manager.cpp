/*
 * Checks the paths that the file manager proposes for screenshots, reports and board files, asking
 * it under combinations of medium, fallback and dialog and changing the directories between calls.
 * Without the dialog the order is medium, then fallback, then no path, and the asking call itself
 * looks for a drive. With the dialog, the place last used decides instead. No watchdog thread is
 * started; the last test calls poll itself.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>

#include "app/filemanager/file_manager.h"
#include "core/filemanager/own_files_dir.h"
#include "core/program_dir.h"
#include "core/user_data_dir.h"
#include "tests/app/filemanager/media_fixture.h"

namespace tarvel::app::test {
namespace {

const QString BOARDS = QStringLiteral("Reference");
const QString SHOTS = QStringLiteral("Tarvel K");

struct Storage {
    MediaDir media;
    QTemporaryDir fallback;

    // A false flag gives the manager no path at all, unlike a path that holds no drive. The
    // manager gets only paths, so the Storage must outlive it or the temporary directories are
    // gone.
    std::unique_ptr<FileManager> manager(bool with_media, bool with_fallback, bool dialog) {
        return std::make_unique<FileManager>(
            BOARDS, SHOTS, with_media ? std::optional<QString>(media.path()) : std::nullopt,
            with_fallback ? std::optional<QString>(fallback.path()) : std::nullopt, dialog, 5.0,
            desktop());
    }
};

TEST(FileManager, NumbersScreenshotsOnTheMediumElseUnderTheFallback) {
    Storage storage;
    const auto manager = storage.manager(true, true, false);
    // Nothing is plugged in yet, so the fallback is used, and numbering starts at 0 where there
    // are no screenshots.
    EXPECT_EQ(manager->get_next_screenshot_file_name(),
              QDir(storage.fallback.path()).filePath(SHOTS + "/screen_0.png"));

    storage.media.plug(QStringLiteral("DRIVE"));
    QDir().mkpath(storage.media.volume("DRIVE/" + SHOTS));
    for (int i = 0; i < 5; ++i) {
        make_file(storage.media.volume(QStringLiteral("DRIVE/%1/screen_%2.png").arg(SHOTS).arg(i)));
    }
    // Plugging in alone changes no state; the request for a name below does the search and then
    // proposes 5, as 0 to 4 are taken.
    EXPECT_EQ(manager->external_media_state(), ExternalMediaState::DISCONNECTED);
    EXPECT_EQ(manager->get_next_screenshot_file_name(),
              storage.media.volume("DRIVE/" + SHOTS + "/screen_5.png"));
    EXPECT_EQ(manager->external_media_state(), ExternalMediaState::CONNECTED);
    // Board test reports go beside the screenshots, numbered of their own.
    EXPECT_EQ(manager->get_next_report_file_name(),
              storage.media.volume("DRIVE/" + SHOTS + "/report_0.html"));

    EXPECT_FALSE(storage.manager(false, false, false)->get_next_screenshot_file_name());
}

TEST(FileManager, WithTheDialogProposesATimeStampedNameInTheLastDirectory) {
    Storage storage;
    const QRegularExpression stamp(
        QStringLiteral("/ivc_\\d{4}-\\d\\d-\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d\\.png$"));
    const auto manager = storage.manager(true, true, true);
    storage.media.plug(QStringLiteral("DRIVE"));
    const std::optional<QString> first = manager->get_next_screenshot_file_name();
    ASSERT_TRUE(first);
    // The fallback is proposed although a drive is plugged in: with the dialog this request does
    // not search, as the unchanged state below shows, and it makes no directory.
    EXPECT_TRUE(first->startsWith(QDir(storage.fallback.path()).filePath(SHOTS) + "/ivc_"))
        << first->toStdString();
    EXPECT_TRUE(stamp.match(*first).hasMatch()) << first->toStdString();
    EXPECT_FALSE(QDir(QDir(storage.fallback.path()).filePath(SHOTS)).exists());
    EXPECT_EQ(manager->external_media_state(), ExternalMediaState::DISCONNECTED);

    // Only the directory of the saved file is remembered, and it need not exist; later screenshot
    // and report names both go there.
    manager->commit_screenshot(QStringLiteral("/somewhere/else/picture.png"));
    const std::optional<QString> next = manager->get_next_screenshot_file_name();
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->startsWith(QStringLiteral("/somewhere/else/ivc_"))) << next->toStdString();
    EXPECT_TRUE(manager->get_next_report_file_name()->startsWith(
        QStringLiteral("/somewhere/else/report_")));
    manager->commit_screenshot();  // no path: only the flush

    EXPECT_FALSE(storage.manager(false, false, true)->get_next_screenshot_file_name());
}

TEST(FileManager, FindsTestPlansOnTheMediumTheFallbackOrWhereTheWindowLastWent) {
    Storage storage;
    const auto manager = storage.manager(true, true, false);
    EXPECT_EQ(manager->get_reference_path(), QDir(storage.fallback.path()).filePath(BOARDS));
    storage.media.plug(QStringLiteral("DRIVE"));
    EXPECT_EQ(manager->get_reference_path(), storage.media.volume("DRIVE/" + BOARDS));
    EXPECT_FALSE(QDir(storage.media.volume("DRIVE/" + BOARDS)).exists());
    EXPECT_FALSE(storage.manager(false, false, false)->get_reference_path());

    const auto with_dialog = storage.manager(true, true, true);
    // With the dialog neither the drive nor the fallback is proposed. There is no path until one
    // is set, and that comes back unchanged, file name included.
    EXPECT_FALSE(with_dialog->get_reference_path());
    with_dialog->set_last_reference_path(QStringLiteral("/plans/board 1.uzf"));
    EXPECT_EQ(with_dialog->get_reference_path(), QStringLiteral("/plans/board 1.uzf"));
}

TEST(FileManager, ExpandsTheHomeDirectoryInTheFallbackPath) {
    FileManager manager(BOARDS, SHOTS, std::nullopt, QStringLiteral("~/plans-home"), false, 5.0,
                        desktop());
    // The ~ is replaced by the home directory: /home/user gives /home/user/plans-home/Reference.
    EXPECT_EQ(manager.get_reference_path(), QDir::homePath() + "/plans-home/" + BOARDS);
}

// An installation that the user may not write into: "./" means the user's data directory.
TEST(FileManager, KeepsTheRelativeFallbackInTheUsersDataDirectoryWhereTheProgramIsReadOnly) {
    QTemporaryDir home;
    const QString run_tree = core::program_dir();
    const QString working_dir = QDir::currentPath();
    // Working directory, environment and program directory belong to the whole process. If this
    // assertion fails, none of them has changed yet; the EXPECTs after it do not return early, so
    // the restoring lines at the end are reached.
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    const QString data_dir = home.filePath("data/tarvel-k");
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    const auto next_screenshot = [](const QString& fallback) {
        return FileManager(BOARDS, SHOTS, std::nullopt, fallback, false, 5.0, desktop())
            .get_next_screenshot_file_name();
    };
    EXPECT_EQ(next_screenshot("./"), "./" + SHOTS + "/screen_0.png");
    EXPECT_EQ(core::own_files_data_dir(), std::nullopt);
    // Results are kept there all the same.
    EXPECT_EQ(core::user_data_dir(), data_dir);

    // This directory is never made, so it cannot be written to, whatever rights the test runs
    // with. From here "./" leads to the data directory, while an absolute fallback is still taken
    // as given.
    core::set_program_dir(home.filePath("not-writable"));
    EXPECT_EQ(next_screenshot("./"), data_dir + "/" + SHOTS + "/screen_0.png");
    EXPECT_EQ(next_screenshot(home.path()), home.filePath(SHOTS + "/screen_0.png"));
    EXPECT_EQ(
        FileManager(BOARDS, SHOTS, std::nullopt, "./", false, 5.0, desktop()).get_reference_path(),
        data_dir + "/" + BOARDS);
    EXPECT_EQ(core::own_files_dir(), data_dir);
    core::set_program_dir(run_tree);
    qunsetenv("XDG_DATA_HOME");
    QDir::setCurrent(working_dir);
}

TEST(FileManager, PassesTheWatchdogsReportsOn) {
    Storage storage;
    const auto manager = storage.manager(true, false, false);
    ASSERT_EQ(manager->lightweight_workers(), QList<QObject*>{manager->watchdog()});
    QSignalSpy spy(manager.get(), &FileManager::external_media_state_changed);
    storage.media.plug(QStringLiteral("DRIVE"));
    // poll runs in this thread, so the manager's own signal has been sent by the time it returns.
    manager->watchdog()->poll();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<ExternalMediaState>(), ExternalMediaState::CONNECTED);
    EXPECT_EQ(external_media_state_name(ExternalMediaState::CONNECTED), "CONNECTED");
    EXPECT_EQ(external_media_state_name(ExternalMediaState::DISCONNECTED), "DISCONNECTED");
}

}  // namespace
}  // namespace tarvel::app::test
