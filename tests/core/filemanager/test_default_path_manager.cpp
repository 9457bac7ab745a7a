/*
 * Checks, on real temporary directories, how a path manager numbers saved files and finds the
 * latest one. Each manager gets a device directory and, optionally, a subdirectory, a name prefix
 * and an extension; the tests then compare its save and open paths with what lies on the drive. A
 * table covers the numbering, and two further tests cover directory creation and failures.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/filemanager/default_path_manager.h"

namespace tarvel::core {
namespace {

// Leaves an empty file at the path. A failed assertion here returns from this helper only, so the
// calling test goes on.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(DefaultPathManager, NextAndLastNames) {
    struct Case {
        std::vector<const char*> files;
        std::vector<const char*> dirs;
        const char* next;
        std::optional<std::string> last;
    };
    // The next number is one above the highest, not the first gap: 0, 1 and 5 give 6. Numbers
    // compare by value, so 10 beats 9, and the twenty-digit row exceeds 64 bits yet still counts
    // up by one. Directories take up numbers too.
    const Case cases[] = {
        {{}, {}, "screen_0.png", std::nullopt},
        {{"screen_9.png", "screen_10.png"}, {}, "screen_11.png", "screen_10.png"},
        {{"screen_0.png", "screen_1.png", "screen_5.png"}, {}, "screen_6.png", "screen_5.png"},
        {{"notes.txt", "screen_.png", "screen_x.png", "myscreen_3.png", "SCREEN_3.PNG",
          "screen_2.jpg"},
         {},
         "screen_0.png",
         std::nullopt},
        {{"screen_3.png.bak", "screen_1.png"}, {}, "screen_4.png", "screen_3.png.bak"},
        {{"screen_2.png"}, {"screen_4.png"}, "screen_5.png", "screen_4.png"},
        {{"screen_007.png"}, {}, "screen_8.png", "screen_007.png"},
        {{"screen_99999999999999999999.png"},
         {},
         "screen_100000000000000000000.png",
         "screen_99999999999999999999.png"},
    };
    for (const Case& c : cases) {
        QTemporaryDir device;
        const QDir dir(device.filePath(QStringLiteral("shots/today")));
        // Creates the directory itself with its parents; touch cannot create a file in a directory
        // that is not there.
        ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
        for (const char* name : c.files) {
            touch(dir.filePath(QString::fromUtf8(name)));
        }
        for (const char* name : c.dirs) {
            ASSERT_TRUE(dir.mkdir(QString::fromUtf8(name)));
        }
        const DefaultPathManager manager(device.path().toStdString(), "shots/today", "screen",
                                         "png");
        const std::string base = dir.path().toStdString() + "/";
        EXPECT_EQ(manager.save_file_path(), base + c.next) << c.next;
        // The save path has been asked for already, so this also shows that asking creates no
        // file.
        EXPECT_EQ(manager.open_file_path(),
                  c.last ? std::optional<std::string>(base + *c.last) : std::nullopt)
            << c.next;
    }
}

TEST(DefaultPathManager, PreparesTheDirectory) {
    QTemporaryDir device;
    const DefaultPathManager nested(device.path().toStdString(), "a/b");
    EXPECT_EQ(nested.save_file_path(), device.path().toStdString() + "/a/b/board_0.uzf");
    EXPECT_TRUE(QDir(device.filePath(QStringLiteral("a/b"))).exists());

    const DefaultPathManager root(device.path().toStdString());
    // Added after the manager was built, yet counted below: the directory is read at the call, not
    // at construction.
    touch(device.filePath(QStringLiteral("board_2.uzf")));
    EXPECT_EQ(root.save_file_path(), device.path().toStdString() + "/board_3.uzf");
    EXPECT_EQ(root.open_file_path(), device.path().toStdString() + "/board_2.uzf");
}

TEST(DefaultPathManager, Errors) {
    QTemporaryDir device;
    const std::string missing = device.filePath(QStringLiteral("gone")).toStdString();
    const DefaultPathManager absent(missing, "shots");
    EXPECT_FALSE(absent.is_default_path_available());
    try {
        absent.save_file_path();
        FAIL() << "missing device accepted";
    } catch (const DefaultPathError& e) {
        EXPECT_EQ(e.message(), "Directory " + missing + " does not exists");
    }
    EXPECT_THROW(absent.open_file_path(), OSError);
    // Neither failed call may create the device directory as a side effect.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(missing)));

    // A plain file now stands where a directory is needed. The device itself exists, so the path
    // still counts as available and only saving fails.
    touch(device.filePath(QStringLiteral("blocked")));
    const DefaultPathManager blocked(device.path().toStdString(), "blocked/shots");
    EXPECT_TRUE(blocked.is_default_path_available());
    try {
        blocked.save_file_path();
        FAIL() << "a file in the way accepted";
    } catch (const DefaultPathError& e) {
        EXPECT_NE(e.message().find("blocked"), std::string::npos) << e.message();
    }
}

}  // namespace
}  // namespace tarvel::core
