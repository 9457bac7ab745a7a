/*
 * Checks both directions of the archive code: writing stored members to a new file, and opening an
 * archive to list and read its members in memory. The zip fixture plays the other side, reading
 * back what was written and making archives with odd names or altered headers. The reading tests
 * cover name reduction, size limits, broken files, colliding names and the member count.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/errors.h"
#include "core/filemanager/plan_archive.h"
#include "zip_fixture.h"

namespace tarvel::core {
namespace {

TEST(PlanArchive, WritesStoredMembersFromPiecesAndNeverOverwrites) {
    // Pieces of uneven sizes, together larger than the file's write buffer.
    std::string document(3 * (1 << 20) + 12345, ' ');
    // The period of 23 shares no factor with a power of two, so a block of such a size that is
    // lost, repeated or swapped changes the text and fails the comparison.
    for (std::size_t i = 0; i < document.size(); ++i) {
        document[i] = static_cast<char>('a' + i % 23);
    }
    const std::string_view whole(document);
    // The views point into the document, which must stay alive and unchanged until the write is
    // done. Its 3158073 bytes are split into pieces of 1, 2500000 and 658072; the last member has
    // no pieces at all.
    const std::vector<ArchiveMember> members{
        {"plan.json", {whole.substr(0, 1), whole.substr(1, 2500000), whole.substr(2500001)}},
        {"plan.png", {std::string_view("png")}},
        {"empty", {}}};
    QTemporaryDir root;
    const std::string path = root.filePath(QStringLiteral("a.uzf")).toStdString();
    write_stored_archive(path, members);
    const std::vector<test::ZipMember> expected{{"plan.json", ZIP_CM_STORE, document},
                                                {"plan.png", ZIP_CM_STORE, "png"},
                                                {"empty", ZIP_CM_STORE, ""}};
    EXPECT_EQ(test::read_zip(path), expected);

    // Stays empty when nothing is thrown, so the search for the system's error text below fails in
    // that case too.
    std::string message;
    try {
        write_stored_archive(path, {{"other", {std::string_view("x")}}});
    } catch (const OSError& e) {
        message = e.message();
    }
    EXPECT_NE(message.find(std::strerror(EEXIST)), std::string::npos) << message;
    // The refused write must leave the first archive as it was.
    EXPECT_EQ(test::read_zip(path), expected);
}

TEST(PlanArchive, MemberNamesAreKeptInsideTheDirectory) {
    // Parent steps are dropped, not resolved: "x\..\evil.png" keeps its x. Backslashes separate
    // like slashes, and drive letters, leading slashes, single dots and empty parts vanish. A name
    // made only of such parts reduces to an empty one.
    const std::pair<const char*, const char*> cases[] = {
        {"plan.json", "plan.json"},
        {"dir/sub/plan.png", "dir/sub/plan.png"},
        {"../../etc/evil.json", "etc/evil.json"},
        {"/abs/evil.json", "abs/evil.json"},
        {"C:\\x\\..\\evil.png", "x/evil.png"},
        {"a/./b//c", "a/b/c"},
        {"..", ""},
        {"dir/", "dir"},
    };
    for (const auto& [name, reduced] : cases) {
        EXPECT_EQ(reduce_member_name(name), reduced) << name;
    }
}

TEST(PlanArchive, ListsTheFilesByReducedNameAndReadsThemIntoMemory) {
    QTemporaryDir root;
    const QString archive = root.filePath(QStringLiteral("a.uzf"));
    ASSERT_TRUE(test::write_zip(archive.toStdString(), {{"../../img/pcb.png", "png"},
                                                        {"notes/", ""},
                                                        {"/x/first.json", "{}"},
                                                        {"second.json", "[]"},
                                                        {"notes/readme.txt", "x"},
                                                        {"BOARD.JPG", "jpg"}}));
    const PlanArchive plan(archive.toStdString());
    // The document is the first .json member in archive order, so second.json is passed over.
    EXPECT_EQ(plan.document_name(), "x/first.json");
    // The order of the archive is kept, and the entry "notes/" is left out because it is a
    // directory.
    EXPECT_EQ(plan.member_names(),
              (std::vector<std::string>{"img/pcb.png", "x/first.json", "second.json",
                                        "notes/readme.txt", "BOARD.JPG"}));
    // The limit is inclusive: two bytes are read under a limit of 2.
    EXPECT_EQ(plan.read("x/first.json", 2), "{}");
    EXPECT_EQ(plan.read("img/pcb.png", 100), "png");
    EXPECT_THROW(plan.read("none.png", 100), ValueError);
    // Nothing is unpacked to the drive.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"a.uzf"});
}

TEST(PlanArchive, RefusesBrokenArchives) {
    QTemporaryDir root;
    const QString garbage = root.filePath(QStringLiteral("garbage.uzf"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Begins with the signature of a local file header but has no central directory, so a look at
    // the first bytes alone would not expose it.
    file.write("PK\x03\x04 this is not an archive");
    // Closing flushes the buffered bytes, which must be on the drive before the archive is opened.
    file.close();
    EXPECT_THROW(PlanArchive(garbage.toStdString()), ValueError);
    EXPECT_THROW(PlanArchive(root.filePath(QStringLiteral("none.uzf")).toStdString()),
                 FileNotFoundError);
}

TEST(PlanArchive, EachMemberIsBoundAndMustUnpackToItsDeclaredSize) {
    QTemporaryDir root;
    const std::string file = root.filePath(QStringLiteral("a.uzf")).toStdString();
    const QByteArray spaces(1000, ' ');
    struct Case {
        const char* member;
        qint64 limit;
        qint64 declared;
        const char* error;  // empty: the member is read
    };
    // The content is 1000 bytes in every row. The second row is one byte over its limit; the last
    // two stay within theirs but declare less and more than is really there.
    const Case cases[] = {
        {"plan.json", 1000, 1000, ""},
        {"plan.json", 999, 1000, "is too large"},
        {"plan.json", 5000, 100, "does not unpack to the size its headers declare"},
        {"plan.json", 5000, 2000, "does not unpack to the size its headers declare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " declared " + std::to_string(c.declared));
        // Rewriting the archive undoes the header change of the previous row, so it has to come
        // before declare_size.
        ASSERT_TRUE(test::write_zip(file, {{c.member, spaces}}));
        ASSERT_TRUE(test::declare_size(file, static_cast<quint32>(c.declared)));
        try {
            EXPECT_EQ(PlanArchive(file).read(c.member, c.limit), spaces.toStdString());
            // Reached only when the read succeeds, so a row that expects an error fails here. The
            // reverse case needs the first check in the handler, as searching for an empty text
            // would succeed.
            EXPECT_STREQ(c.error, "");
        } catch (const ValueError& e) {
            EXPECT_NE(c.error[0], '\0') << e.message();
            EXPECT_NE(e.message().find(c.error), std::string::npos) << e.message();
            EXPECT_NE(e.message().find(file), std::string::npos) << e.message();
        }
    }
}

TEST(PlanArchive, RefusesCollidingNamesAndAbsurdMemberCounts) {
    QTemporaryDir root;
    // The later member used to be loaded silently as "the first .json member".
    const std::string colliding = root.filePath(QStringLiteral("c.uzf")).toStdString();
    ASSERT_TRUE(test::write_zip(colliding, {{"a.json", "{}"}, {"./a.json", "[]"}}));
    // Braces keep this an expression; with parentheses the statement would declare a variable
    // named colliding.
    EXPECT_THROW(PlanArchive{colliding}, ValueError);

    std::vector<std::pair<std::string, QByteArray>> members{{"plan.json", "{}"}};
    // Together with plan.json this makes one member more than the maximum. The names all differ,
    // so a collision cannot be the cause of the refusal.
    for (int i = 0; i < MAX_ARCHIVE_MEMBERS; ++i) {
        members.emplace_back("empty/" + std::to_string(i), QByteArray());
    }
    const std::string crowded = root.filePath(QStringLiteral("m.uzf")).toStdString();
    ASSERT_TRUE(test::write_zip(crowded, members));
    EXPECT_THROW(PlanArchive{crowded}, ValueError);
}

}  // namespace
}  // namespace tarvel::core
