#pragma once

// A temporary media directory with volumes made and pulled by the test, and mount
// environments that judge them without touching the machine's mount table.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "app/filemanager/mount_table.h"

namespace tarvel::app::test {

// Every entry counts as mounted, as on a desktop computer.
inline MountEnvironment desktop() {
    return {QStringLiteral("linux"), QStringLiteral("x86_64"),
            []() -> QString { throw std::logic_error("mount table read on x86_64"); }};
}

// The instrument: the mount table given decides.
inline MountEnvironment instrument(QString mount_table, QString dev_dir) {
    return {QStringLiteral("linux"), QStringLiteral("aarch64"),
            [mount_table] { return mount_table; }, std::move(dev_dir)};
}

inline void make_file(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

struct MediaDir {
    QTemporaryDir root;
    QString path() const { return root.path(); }
    QString volume(const QString& name) const { return QDir(path()).filePath(name); }
    void plug(const QString& name) const { QDir().mkpath(volume(name)); }
    void pull(const QString& name) const { QDir(volume(name)).removeRecursively(); }
};

}  // namespace tarvel::app::test
