/*
 * Checks how a path chosen for saving turns into the file that gets replaced, and which paths are
 * refused and why. The fixture builds a fresh temporary tree for each test, and the tests ask
 * save_target and is_replaceable_file about names in it. The first test uses the default treatment
 * of special files, the second asks for SpecialFiles::WRITE_IN_PLACE. The tree and the cases need
 * POSIX links, FIFOs and /dev.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/errors.h"
#include "core/filemanager/save_target.h"

namespace tarvel::core {
namespace {

// A directory with a plan, a FIFO and links of every kind, beside another directory.
class SaveTargets : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("plans")));
        ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("elsewhere")));
        touch(QStringLiteral("plans/plan.uzf"));
        touch(QStringLiteral("elsewhere/victim.txt"));
        // Nothing opens the other end of this FIFO, so a check that opened it in blocking mode
        // just to read or just to write would hang.
        ASSERT_EQ(::mkfifo(path("plans/fifo").c_str(), 0600), 0);
        // A relative target counts from the link's own directory, so this one means
        // plans/plan.uzf.
        link(QStringLiteral("plan.uzf"), QStringLiteral("plans/alias.uzf"));
        link(QStringLiteral("alias.uzf"), QStringLiteral("plans/alias-of-alias.uzf"));
        link(QStringLiteral("../elsewhere/victim.txt"), QStringLiteral("plans/evil.uzf"));
        link(QStringLiteral("/dev/zero"), QStringLiteral("plans/zero.uzf"));
        link(QStringLiteral("fifo"), QStringLiteral("plans/fifo.uzf"));
        link(QStringLiteral("missing.uzf"), QStringLiteral("plans/dangling.uzf"));
        link(QStringLiteral("."), QStringLiteral("plans/dir.uzf"));
    }

    std::string path(const char* name) const {
        return root_.filePath(QLatin1String(name)).toStdString();
    }
    // A failed ASSERT here leaves only the helper, but gtest then skips the test body.
    void touch(const QString& name) const {
        QFile file(root_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void link(const QString& target, const QString& name) const {
        ASSERT_EQ(::symlink(target.toUtf8().constData(), root_.filePath(name).toUtf8().constData()),
                  0);
    }

    QTemporaryDir root_;
};

TEST_F(SaveTargets, OnlyRegularFilesAndTheirAliasesAreReplaced) {
    struct Case {
        const char* name;
        const char* target;  // null: refused
        const char* reason;
    };
    // The link to /dev/zero also leads outside plans, yet the expected reason is the file type. A
    // FIFO has one reason when named itself and another when reached by a link.
    const Case cases[] = {
        {"plans/new.uzf", "plans/new.uzf", ""},
        {"plans/plan.uzf", "plans/plan.uzf", ""},
        {"plans/alias.uzf", "plans/plan.uzf", ""},
        {"plans/alias-of-alias.uzf", "plans/plan.uzf", ""},
        {"plans/evil.uzf", nullptr, "outside its own directory"},
        {"plans/zero.uzf", nullptr, "which is not a regular file"},
        {"plans/fifo.uzf", nullptr, "which is not a regular file"},
        {"plans/dangling.uzf", nullptr, "which does not exist"},
        {"plans/dir.uzf", nullptr, "which is not a regular file"},
        {"plans/fifo", nullptr, "it is a FIFO"},
        {"plans", nullptr, "Is a directory"},
        {"/dev/null", nullptr, "it is a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name[0] == '/' ? std::string(c.name) : path(c.name);
        if (c.target != nullptr) {
            const SaveTarget target = save_target(name);
            EXPECT_EQ(target.path, path(c.target));
            EXPECT_FALSE(target.in_place);
            // Accepted names skip the last check of the loop, because plans/new.uzf can be saved
            // to but is not yet a file to replace.
            continue;
        }
        try {
            save_target(name);
            ADD_FAILURE() << "not refused";
        } catch (const OSError& e) {
            EXPECT_NE(e.message().find(c.reason), std::string::npos) << e.message();
            // The message has to quote the path as it was given, not only what a link leads to.
            EXPECT_NE(e.message().find(name), std::string::npos) << e.message();
        }
        EXPECT_FALSE(is_replaceable_file(name));
    }
    EXPECT_TRUE(is_replaceable_file(path("plans/alias.uzf")));
    EXPECT_FALSE(is_replaceable_file(path("plans/new.uzf"))) << "nothing to replace";
}

TEST_F(SaveTargets, AReportIsWrittenThroughADeviceOrAFifoNamedItself) {
    for (const std::string& name : {std::string("/dev/null"), path("plans/fifo")}) {
        const SaveTarget target = save_target(name, SpecialFiles::WRITE_IN_PLACE);
        EXPECT_EQ(target.path, name);
        EXPECT_TRUE(target.in_place);
    }
    // Links keep the plans' rule: what they lead to may be anything.
    EXPECT_THROW(save_target(path("plans/zero.uzf"), SpecialFiles::WRITE_IN_PLACE), OSError);
    // This is the FIFO accepted above, in the same directory; only the link makes the difference.
    EXPECT_THROW(save_target(path("plans/fifo.uzf"), SpecialFiles::WRITE_IN_PLACE), OSError);
    EXPECT_FALSE(save_target(path("plans/alias.uzf"), SpecialFiles::WRITE_IN_PLACE).in_place);
}

}  // namespace
}  // namespace tarvel::core
