/*
 * Decides where screenshots, reports and test plans are stored, and passes on news of removable
 * media. There are two modes: with the save dialog, paths are suggestions built from the last
 * directory used; without it, they lie on the mounted medium or, failing that, in the fallback
 * directory. The directory watcher is owned here but handed out as a worker to run elsewhere.
 * After a save, commit_screenshot remembers the directory for the next suggestion and flushes the
 * data to disk.
 */
#include "app/filemanager/file_manager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "app/filemanager/user_path.h"
#include "core/filemanager/default_path_manager.h"
#include "core/filemanager/own_files_dir.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tarvel::app {

// The two directory names are copied into the members because the same parameters are then moved
// into the watcher. The watcher gets no QObject parent, since Qt refuses to move an object with a
// parent to another thread; the unique_ptr owns it instead.
FileManager::FileManager(QString board_dir, QString screenshot_dir,
                         std::optional<QString> external_media_path,
                         std::optional<QString> fallback_path, bool show_save_as_dialog,
                         double external_media_check_frequency, MountEnvironment environment,
                         QObject* parent)
    : QObject(parent),
      board_dir_(board_dir),
      screenshot_dir_(screenshot_dir),
      fallback_path_(std::move(fallback_path)),
      show_save_as_dialog_(show_save_as_dialog),
      watchdog_(std::make_unique<ExternalMediaWatchdog>(
          external_media_check_frequency, std::move(external_media_path), std::move(board_dir),
          std::move(screenshot_dir), std::move(environment))) {
    connect(watchdog_.get(), &ExternalMediaWatchdog::external_media_state_changed, this,
            &FileManager::external_media_state_changed);
}

FileManager::~FileManager() = default;

// Answers from the name stored by the latest search and does not start a new one.
ExternalMediaState FileManager::external_media_state() const {
    return watchdog_->external_media_full_path() ? ExternalMediaState::CONNECTED
                                                 : ExternalMediaState::DISCONNECTED;
}

QList<QObject*> FileManager::lightweight_workers() const {
    return {watchdog_.get()};
}

std::optional<QString> FileManager::fallback_dir() const {
    if (!fallback_path_) {
        return std::nullopt;
    }
    // Expansion comes before the test for a relative path, because an unexpanded "~/shots" would
    // count as relative. With the data directory "/data", the fallback "./" becomes "/data";
    // without a data directory the path is used as it is.
    const QString path = expand_user(*fallback_path_);
    // A relative fallback ("./") is the program's own place: the working directory of a run
    // tree, the user's data directory of an installation that the user may not write into.
    const std::optional<QString> data_dir = core::own_files_data_dir();
    if (data_dir && QDir::isRelativePath(path)) {
        return QDir::cleanPath(QDir(*data_dir).filePath(path));
    }
    return path;
}

std::optional<QString> FileManager::storage_root() {
    // Searching now, rather than relying on the last poll, lets a medium plugged in a moment ago
    // be used and one just removed be passed over.
    watchdog_->check_external_media();
    const std::optional<QString> media = watchdog_->external_media_full_path();
    return media ? media : fallback_dir();
}

std::optional<QString> FileManager::get_next_screenshot_file_name() {
    return next_file_name("screen", "ivc", "png");
}

std::optional<QString> FileManager::get_next_report_file_name() {
    return next_file_name("report", "report", "html");
}

// The first stem serves the mode without the dialog, the second the time-stamped suggestion, such
// as "ivc_" plus the time and ".png". Without a directory to build on, the result is absent in
// both modes.
std::optional<QString> FileManager::next_file_name(const char* stem, const char* stamped_stem,
                                                   const char* suffix) {
    if (show_save_as_dialog_) {
        std::optional<QString> dir = last_screenshot_dir_;
        if (!dir && fallback_dir()) {
            dir = QDir(*fallback_dir()).filePath(screenshot_dir_);
        }
        if (!dir) {
            return std::nullopt;
        }
        // Dots separate the time fields because Windows does not allow colons in file names.
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH.mm.ss"));
        return QDir(*dir).filePath(
            QStringLiteral("%1_%2.%3")
                .arg(QString::fromLatin1(stamped_stem), stamp, QString::fromLatin1(suffix)));
    }
    const std::optional<QString> device = storage_root();
    if (!device) {
        return std::nullopt;
    }
    const core::DefaultPathManager names(device->toStdString(), screenshot_dir_.toStdString(), stem,
                                         suffix);
    return QString::fromStdString(names.save_file_path());
}

// A path of "/data/shots/a.png" makes "/data/shots" the next suggested directory. Without a path
// the remembered one stays, and the flush still happens.
void FileManager::commit_screenshot(const std::optional<QString>& path) {
    if (path) {
        last_screenshot_dir_ = QFileInfo(*path).path();
    }
    synchronize();
}

std::optional<QString> FileManager::get_reference_path() {
    if (show_save_as_dialog_) {
        return last_reference_path_;
    }
    const std::optional<QString> root = storage_root();
    if (!root) {
        return std::nullopt;
    }
    return QDir(*root).filePath(board_dir_);
}

// Asks the system to write out its cached file data, so that a removable medium pulled soon after
// a save is less likely to lose it. On systems other than Unix this does nothing.
void FileManager::synchronize() {
#ifdef Q_OS_UNIX
    ::sync();
#endif
}

}  // namespace tarvel::app
