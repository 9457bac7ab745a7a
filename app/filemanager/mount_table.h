#pragma once

// Whether an entry of the media directory is a mounted volume. Only Linux on processors other
// than x86_64 (the instrument) asks the mount table; everywhere else every entry counts.

#include <QString>
#include <functional>

namespace tarvel::app {

// What the judgement asks of the system, so that tests can hand in their own.
struct MountEnvironment {
    QString system;     // lower-case operating system name: "linux", "windows", ...
    QString processor;  // "x86_64", "aarch64", ...
    // The output of the "mount" command; raises OSError when it cannot be run.
    std::function<QString()> read_mount_table;
    QString dev_dir = QStringLiteral("/dev");

    // The running system, with a real "mount" run.
    static MountEnvironment current();
};

// Runs "mount" without a shell and returns its output as UTF-8.
QString run_mount();

// Raises OSError when the mount table cannot be read.
bool is_mounted(const QString& path, const MountEnvironment& environment);

}  // namespace tarvel::app
