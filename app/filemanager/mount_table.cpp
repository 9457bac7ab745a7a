/*
 * Decides whether a path is the mount point of a device, using the text printed by the mount
 * command. is_mounted reads the table through the MountEnvironment it is given, so another table
 * source or device directory can be put in its place; current() supplies the running system and
 * run_mount. Where the table is not consulted, every path counts as mounted.
 */
#include "app/filemanager/mount_table.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "core/errors.h"
#include "core/native_library.h"

namespace tarvel::app {

namespace {

constexpr int MOUNT_TIMEOUT_MS = 5000;

// A source such as /dev/sda1: an entry directly in the device directory.
bool is_device_entry(const QString& source, const QString& dev_dir) {
    // With "/dev" the prefix is "/dev/": "/dev/sda1" leaves "sda1" and passes if that entry
    // exists, while "/dev/mapper/x" still holds a slash and "tmpfs" lacks the prefix.
    const QString prefix = dev_dir + QLatin1Char('/');
    if (!source.startsWith(prefix)) {
        return false;
    }
    const QString name = source.mid(prefix.size());
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           QFileInfo::exists(QDir(dev_dir).filePath(name));
}

}  // namespace

MountEnvironment MountEnvironment::current() {
    return {QString::fromStdString(core::current_system_name()),
            QString::fromStdString(core::current_machine()), run_mount};
}

QString run_mount() {
    QProcess mount;
    mount.start(QStringLiteral("mount"), QStringList());
    // The wait fails if the program cannot start or runs past the limit; the second test catches a
    // crash.
    if (!mount.waitForFinished(MOUNT_TIMEOUT_MS) || mount.exitStatus() != QProcess::NormalExit) {
        // Read before the kill, which would replace the reason with that of a crashed process. The
        // wait after it lets the process end before the QProcess is destroyed.
        const QString reason = mount.errorString();
        mount.kill();
        mount.waitForFinished();
        throw OSError("Cannot run mount: " + reason.toStdString());
    }
    return QString::fromUtf8(mount.readAllStandardOutput());
}

bool is_mounted(const QString& path, const MountEnvironment& environment) {
    // On other systems and on x86_64 Linux the answer is true without running mount, so a search
    // there takes the first entry of its directory.
    if (environment.system != QLatin1String("linux") ||
        environment.processor == QLatin1String("x86_64")) {
        return true;
    }
    const QStringList lines = environment.read_mount_table().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(' '));
        // "source on mount-point type ..."; a short line ends the table.
        if (fields.size() < 3) {
            return false;
        }
        // In "/dev/sda1 on /media/X type vfat" field 0 is the source and field 2 the mount point,
        // which must equal the path character for character.
        if (fields[2] == path && is_device_entry(fields[0], environment.dev_dir)) {
            return true;
        }
    }
    return false;
}

}  // namespace tarvel::app
