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
    for (std::size_t i = 0; i < document.size(); ++i) {
        document[i] = static_cast<char>('a' + i % 23);
    }
    const std::string_view whole(document);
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

    std::string message;
    try {
        write_stored_archive(path, {{"other", {std::string_view("x")}}});
    } catch (const OSError& e) {
        message = e.message();
    }
    EXPECT_NE(message.find(std::strerror(EEXIST)), std::string::npos) << message;
    EXPECT_EQ(test::read_zip(path), expected);
}

TEST(PlanArchive, MemberNamesAreKeptInsideTheDirectory) {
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

TEST(PlanArchive, ExtractsTheDocumentAndTheImagesBelowTheDirectory) {
    QTemporaryDir root;
    const QString archive = root.filePath(QStringLiteral("a.uzf"));
    ASSERT_TRUE(test::write_zip(archive.toStdString(), {{"../../img/pcb.png", "png"},
                                                        {"notes/", ""},
                                                        {"/x/first.json", "{}"},
                                                        {"second.json", "{}"},
                                                        {"notes/readme.txt", "x"},
                                                        {"BOARD.JPG", "jpg"}}));
    const QString out = root.filePath(QStringLiteral("deep/out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const ExtractedPlan plan = extract_archive(archive.toStdString(), out.toStdString());
    EXPECT_EQ(plan.document_path, (out + QStringLiteral("/x/first.json")).toStdString());
    EXPECT_EQ(plan.document_text, "{}");
    QStringList found;
    for (QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        found.push_back(QDir(root.path()).relativeFilePath(it.next()));
    }
    found.sort();
    EXPECT_EQ(found, (QStringList{"a.uzf", "deep", "deep/out", "deep/out/BOARD.JPG", "deep/out/img",
                                  "deep/out/img/pcb.png", "deep/out/x"}));
}

TEST(PlanArchive, RefusesBrokenArchives) {
    QTemporaryDir root;
    const std::string out = root.path().toStdString();
    const QString garbage = root.filePath(QStringLiteral("garbage.uzf"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK\x03\x04 this is not an archive");
    file.close();
    EXPECT_THROW(extract_archive(garbage.toStdString(), out), ValueError);
    EXPECT_THROW(extract_archive(root.filePath(QStringLiteral("none.uzf")).toStdString(), out),
                 FileNotFoundError);
}

TEST(PlanArchive, EachMemberIsBoundAndMustUnpackToItsDeclaredSize) {
    QTemporaryDir root;
    const std::string out = root.path().toStdString();
    const std::string file = root.filePath(QStringLiteral("a.uzf")).toStdString();
    const QByteArray spaces(1000, ' ');
    struct Case {
        const char* member;
        qint64 declared;
        const char* error;  // empty: the member is read
    };
    const Case cases[] = {
        {"plan.json", 1000, ""},
        // A document above its own bound used to pass within the bound of the whole archive.
        {"plan.json", MAX_PLAN_DOCUMENT_SIZE + 1, "too large to be a board document"},
        {"plan.png", MAX_BOARD_IMAGE_FILE_SIZE + 1, "too large to be a board photograph"},
        {"plan.json", 100, "does not unpack to the size its headers declare"},
        {"plan.json", 2000, "does not unpack to the size its headers declare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " declared " + std::to_string(c.declared));
        ASSERT_TRUE(test::write_zip(file, {{c.member, spaces}}));
        ASSERT_TRUE(test::declare_size(file, static_cast<quint32>(c.declared)));
        try {
            extract_archive(file, out);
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
    const QString out = root.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // The later member used to be loaded silently as "the first .json member".
    const std::string colliding = root.filePath(QStringLiteral("c.uzf")).toStdString();
    ASSERT_TRUE(test::write_zip(colliding, {{"a.json", "{}"}, {"./a.json", "[]"}}));
    EXPECT_THROW(extract_archive(colliding, out.toStdString()), ValueError);

    std::vector<std::pair<std::string, QByteArray>> members{{"plan.json", "{}"}};
    for (int i = 0; i < MAX_ARCHIVE_MEMBERS; ++i) {
        members.emplace_back("empty/" + std::to_string(i), QByteArray());
    }
    const std::string crowded = root.filePath(QStringLiteral("m.uzf")).toStdString();
    ASSERT_TRUE(test::write_zip(crowded, members));
    EXPECT_THROW(extract_archive(crowded, out.toStdString()), ValueError);
    EXPECT_EQ(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

}  // namespace
}  // namespace tarvel::core
