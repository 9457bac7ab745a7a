/*
 * Checks is_mounted against mount tables written by the test, with system and processor set
 * through MountEnvironment, and then runs the real mount command once.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/filemanager/mount_table.h"
#include "tests/app/filemanager/media_fixture.h"

namespace tarvel::app::test {
namespace {

TEST(MountTable, EveryEntryCountsOutsideLinuxAndOnX86) {
    // desktop() throws when its table is read, so this also shows that x86_64 never consults it.
    // The Windows copy keeps that function, which proves the same for another system even on
    // aarch64.
    EXPECT_TRUE(is_mounted(QStringLiteral("/media/u/anything"), desktop()));
    MountEnvironment windows = desktop();
    windows.system = QStringLiteral("windows");
    windows.processor = QStringLiteral("aarch64");
    EXPECT_TRUE(is_mounted(QStringLiteral("/media/u/anything"), windows));
}

TEST(MountTable, OnTheInstrumentOnlyADeviceDirectlyUnderDevCounts) {
    QTemporaryDir dev;
    // Plain files stand in for device nodes, as only their presence in the directory matters.
    // mapper/sda1 exists too, so its case fails for its depth and not for a missing file.
    make_file(dev.filePath(QStringLiteral("sda1")));
    QDir(dev.path()).mkpath(QStringLiteral("mapper"));
    make_file(dev.filePath(QStringLiteral("mapper/sda1")));
    const QString d = dev.path();
    const QString point = QStringLiteral("/media/u/DRIVE");
    struct Case {
        const char* what;
        QString table;
        bool mounted;
    };
    // Each false row differs from the first in one respect. "broken line" has too few fields, so
    // the valid line after it is not reached.
    const Case cases[] = {
        {"a partition under /dev", d + "/sda1 on /media/u/DRIVE type vfat (rw)\n", true},
        {"found after other lines",
         "proc on /proc type proc (rw)\n" + d + "/sda1 on /media/u/DRIVE type vfat (rw)\n", true},
        {"a source deeper under /dev", d + "/mapper/sda1 on /media/u/DRIVE type ext4 (rw)\n",
         false},
        {"a source outside /dev", "tmpfs on /media/u/DRIVE type tmpfs (rw)\n", false},
        {"a device that /dev lacks", d + "/sdz9 on /media/u/DRIVE type vfat (rw)\n", false},
        {"another mount point", d + "/sda1 on /media/u/DRIVE2 type vfat (rw)\n", false},
        {"a short line ends the table",
         "broken line\n" + d + "/sda1 on /media/u/DRIVE type vfat (rw)\n", false},
        {"an empty table", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_mounted(point, instrument(c.table, d)), c.mounted) << c.what;
    }
}

TEST(MountTable, RealMountRunListsTheRootFileSystem) {
    // The spaces around the slash match the root mount point alone, not paths such as /proc.
    EXPECT_TRUE(run_mount().contains(QStringLiteral(" on / ")));
}

}  // namespace
}  // namespace tarvel::app::test
