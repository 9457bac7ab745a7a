/*
 * Resolves run-time file paths against one process-wide directory, found on first use or set
 * explicitly.
 */
#include "core/program_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace tarvel::core {
namespace {

// Guards the string in dir_storage(); both functions that touch it take this lock.
std::mutex dir_mutex;
QString& dir_storage() {
    static QString dir;
    return dir;
}

QString executable_dir() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    // Works without a QCoreApplication, which tests and early start-up may not have.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return exe.exists() ? QFileInfo(exe.symLinkTarget()).absolutePath() : QDir::currentPath();
}

}  // namespace

QString program_dir() {
    std::lock_guard<std::mutex> lock(dir_mutex);
    QString& dir = dir_storage();
    if (dir.isEmpty()) {
        // Kept for later calls, so creating a QCoreApplication afterwards does not move the
        // directory.
        dir = executable_dir();
    }
    return dir;
}

void set_program_dir(const QString& dir) {
    std::lock_guard<std::mutex> lock(dir_mutex);
    // Made absolute now, so a later change of working directory has no effect.
    dir_storage() = QDir(dir).absolutePath();
}

QString runtime_path(const QString& component_path) {
    return program_dir() + QLatin1Char('/') + component_path;
}

}  // namespace tarvel::core
