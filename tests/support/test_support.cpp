/*
 * Locates the build and source roots, mirrors the build root through links with one entry left
 * out, and captures standard error by swapping its file descriptor.
 */
#include "tests/support/test_support.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cstdio>

namespace tarvel::test {
namespace {

bool link_entries(const QString& from, const QString& to, const QString& left_out) {
    if (!QDir().mkpath(to)) {
        return false;
    }
    bool linked = true;
    for (const QFileInfo& entry :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // Taken from the build root, not from `from`, so that it compares with `left_out` at every
        // depth.
        const QString relative = QDir(build_root()).relativeFilePath(entry.filePath());
        const QString target = QDir(to).filePath(entry.fileName());
        if (relative == left_out) {
            continue;
        }
        // With `left_out` "a/b", folder "a" is made and descended into, while "ab" is linked
        // whole; the added slash tells them apart.
        const bool done = left_out.startsWith(relative + QLatin1Char('/'))
                              ? link_entries(entry.filePath(), target, left_out)
                              : QFile::link(entry.filePath(), target);
        linked = linked && done;
    }
    return linked;
}

}  // namespace

QString build_root() {
    return QStringLiteral(TARVEL_BUILD_ROOT);
}
QString source_root() {
    return QStringLiteral(TARVEL_SOURCE_ROOT);
}

bool link_run_tree(const QString& to, const QString& left_out) {
    return link_entries(build_root(), to, left_out);
}

QString capture_stderr(const std::function<void()>& action) {
    QTemporaryFile file;
    if (!file.open()) {
        action();
        return {};
    }
    // Text buffered earlier must go to the old target, not into the capture.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    try {
        action();
    } catch (...) {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        throw;
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The duplicated descriptor shares the file offset, which the writes have moved to the end.
    file.seek(0);
    return QString::fromLocal8Bit(file.readAll());
}

}  // namespace tarvel::test
