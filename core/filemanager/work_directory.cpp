/*
 * Creates a uniquely named working directory whose name carries the process id, after sweeping out
 * earlier ones of the same prefix. That id lets a later run tell leftovers from directories still
 * in use.
 */
#include "core/filemanager/work_directory.h"

#include <signal.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "core/errors.h"

namespace tarvel::core {
namespace {

bool process_runs(qint64 pid) {
    // Signal 0 delivers nothing and only tests for existence; a refusal for lack of permission
    // still means the process runs. Zero and negative ids are excluded because kill would address
    // process groups.
    return pid > 0 && pid <= 0x7fffffff &&
           (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

bool is_stale(const QFileInfo& entry, const QString& prefix) {
    // A link of that name is no directory of ours; it is never followed.
    if (entry.isSymLink() || !entry.isDir()) {
        return false;
    }
    const QString rest = entry.fileName().mid(prefix.size());
    bool is_number = false;
    // With prefix "save-", "save-4312-a1B2c3" gives 4312. Without a hyphen, indexOf returns -1 and
    // left keeps the whole rest.
    const qint64 pid = rest.left(rest.indexOf(QLatin1Char('-'))).toLongLong(&is_number);
    const bool old = entry.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 3600;
    // Age also counts, since a dead owner's id may since belong to another process.
    return !is_number || old || !process_runs(pid);
}

}  // namespace

void remove_stale_work_directories(const QString& parent, const QString& prefix) {
    const QFileInfoList entries =
        QDir(parent).entryInfoList({prefix + QLatin1Char('*')},
                                   QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (is_stale(entry, prefix)) {
            QDir(entry.filePath()).removeRecursively();
        }
    }
}

std::unique_ptr<QTemporaryDir> make_work_directory(const QString& parent, const QString& prefix) {
    remove_stale_work_directories(parent, prefix);
    const QDir dir(parent);
    auto work = std::make_unique<QTemporaryDir>(
        dir.filePath(prefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX")));
    if (!work->isValid()) {
        throw OSError("Cannot create a temporary directory in '" + parent.toStdString() +
                      "': " + work->errorString().toStdString());
    }
    return work;
}

}  // namespace tarvel::core
