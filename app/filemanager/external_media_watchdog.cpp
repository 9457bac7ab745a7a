/*
 * Polls a directory for a mounted entry and reports when one appears or disappears. A timer tick
 * runs a search, stores the name found and compares its presence with what was last reported; on a
 * change to connected, the directories are created and the plans listed before the signal goes
 * out. The search can also be run from another thread, so the name and the last logged error are
 * shared under a mutex. The reported flag lies outside the mutex and belongs to the polling thread
 * alone.
 */
#include "app/filemanager/external_media_watchdog.h"

#include <QDir>
#include <QFileInfo>

#include "app/filemanager/user_path.h"
#include "core/errors.h"
#include "core/filemanager/save_target.h"
#include "core/log.h"

namespace tarvel::app {

namespace {

// Creates `dir` with its missing parents; an existing one is fine.
bool make_directory(const QString& dir) {
    return QDir().mkpath(dir);
}

}  // namespace

ExternalMediaWatchdog::ExternalMediaWatchdog(double check_frequency,
                                             std::optional<QString> media_dir,
                                             QString board_dir_name, QString screenshot_dir_name,
                                             MountEnvironment environment, QObject* parent)
    : QObject(parent),
      media_dir_(std::move(media_dir)),
      board_dir_name_(std::move(board_dir_name)),
      screenshot_dir_name_(std::move(screenshot_dir_name)),
      environment_(std::move(environment)),
      timer_(this) {
    // Written as a negated comparison so that NaN, for which every comparison with zero is false,
    // is rejected along with zero and negative values.
    if (!(check_frequency > 0.0)) {
        throw ValueError("External media check frequency must be positive, not " +
                         std::to_string(check_frequency));
    }
    // Registration lets the state travel as a signal argument through a queued connection between
    // threads.
    qRegisterMetaType<ExternalMediaState>();
    // The fraction is cut off: 5 Hz gives 200 ms and 3 Hz gives 333 ms. Above 1000 Hz the interval
    // becomes 0, and the timer fires whenever the event loop is idle.
    timer_.setInterval(static_cast<int>(1000.0 / check_frequency));
    connect(&timer_, &QTimer::timeout, this, &ExternalMediaWatchdog::poll);
}

std::optional<QString> ExternalMediaWatchdog::media_dir() const {
    if (!media_dir_) {
        return std::nullopt;
    }
    return expand_user(*media_dir_);
}

// Takes no lock itself, since media_name() does; the mutex is not recursive, so calling this with
// it held would deadlock. With the directory "/media/tarvel" and the name "MyDrive" the result is
// "/media/tarvel/MyDrive".
std::optional<QString> ExternalMediaWatchdog::external_media_full_path() const {
    const std::optional<QString> dir = media_dir();
    const QString name = media_name();
    if (!dir || name.isEmpty()) {
        return std::nullopt;
    }
    return QDir(*dir).filePath(name);
}

QString ExternalMediaWatchdog::media_name() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return media_name_;
}

// An empty result means that nothing is mounted or that no directory is configured; a directory
// that is missing or unreadable raises instead, so the caller can log it.
QString ExternalMediaWatchdog::search_media() const {
    const std::optional<QString> dir_path = media_dir();
    if (!dir_path) {
        return QString();
    }
    const QDir dir(*dir_path);
    if (!dir.exists()) {
        throw FileNotFoundError("No such directory: " + dir_path->toStdString());
    }
    if (!QFileInfo(*dir_path).isReadable()) {
        throw OSError("Directory cannot be read: " + dir_path->toStdString());
    }
    // In the order of the listing, as the system gives it.
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    // The first mounted entry wins, so with two media present the listing order decides which one
    // is used.
    for (const QString& entry : entries) {
        if (is_mounted(dir.filePath(entry), environment_)) {
            return entry;
        }
    }
    return QString();
}

void ExternalMediaWatchdog::check_external_media() {
    QString name;
    QString error;
    // The search runs before the lock is taken, so a slow disk does not hold up a thread that
    // merely reads the name. If it fails, name stays empty and the stored medium is dropped.
    try {
        name = search_media();
    } catch (const Error& e) {
        error = QString::fromStdString(e.message());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    media_name_ = name;
    // Error A is logged once and stays silent while it repeats; a different error B is logged, and
    // after a successful search A would be logged again.
    if (error.isEmpty()) {
        logged_error_.clear();
    } else if (error != logged_error_) {
        logged_error_ = error;
        TARVEL_LOG_ERROR(
            QStringLiteral("Error occurred while searching for an external media: %1").arg(error));
    }
}

// A QTimer must be started and stopped in the thread it lives in, so from other threads this slot
// and stop() have to be reached through a queued call.
void ExternalMediaWatchdog::start() {
    timer_.start();
}

void ExternalMediaWatchdog::stop() {
    timer_.stop();
}

void ExternalMediaWatchdog::poll() {
    check_external_media();
    // The path is taken once and used for both the test and the preparation, so a search in
    // another thread cannot change it between the two.
    const std::optional<QString> full_path = external_media_full_path();
    const bool connected = full_path.has_value();
    if (connected == reported_connected_) {
        return;
    }
    reported_connected_ = connected;
    if (connected) {
        Q_EMIT external_media_state_changed(ExternalMediaState::CONNECTED,
                                            prepare_media(*full_path));
    } else {
        Q_EMIT external_media_state_changed(ExternalMediaState::DISCONNECTED, QStringList());
    }
}

QStringList ExternalMediaWatchdog::prepare_media(const QString& full_path) const {
    const QDir media(full_path);
    const QString screenshot_dir = media.filePath(screenshot_dir_name_);
    // A failure here is logged and the work goes on, since the plans can still be listed; without
    // the board directory below there is nothing to list, and the medium is reported with an empty
    // list.
    if (!make_directory(screenshot_dir)) {
        TARVEL_LOG_ERROR(
            QStringLiteral("Failed to create directory for screenshots: %1").arg(screenshot_dir));
    }
    const QString board_dir = media.filePath(board_dir_name_);
    if (!make_directory(board_dir)) {
        TARVEL_LOG_ERROR(
            QStringLiteral("Failed to create directory for boards: %1").arg(board_dir));
        return QStringList();
    }
    return list_boards(board_dir);
}

QStringList ExternalMediaWatchdog::list_boards(const QString& dir) {
    QStringList boards;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // The last dot starts the extension: "a.b.UZF" passes, while "plan.uzf.bak" and a name
        // without a dot do not.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // A plan the dialog offers is one a save may replace.
        if (dot >= 0 && core::is_replaceable_file(entry.filePath().toStdString()) &&
            name.mid(dot).compare(QLatin1String(BOARD_EXT), Qt::CaseInsensitive) == 0) {
            boards.append(name);
        }
    }
    // Code-point order: upper-case letters before lower-case ones.
    std::sort(boards.begin(), boards.end());
    return boards;
}

}  // namespace tarvel::app
