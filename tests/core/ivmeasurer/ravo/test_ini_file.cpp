/*
 * Checks how IniFile turns INI text into sections and looks values up in them, falling back to the
 * DEFAULT section. Malformed text raises IniFormatError and an unreadable path raises OSError, so
 * a caller can tell the two apart.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/ivmeasurer/ini_file.h"

namespace tarvel::core {
namespace {

TEST(IniFile, ReadsSectionsKeysAndValuesByTheCommonRules) {
    // The first separator on a line wins, so the path value is split at its colon and keeps the
    // equals sign. Blanks and the carriage return around a value are dropped.
    const IniFile ini = IniFile::parse(
        "# compatibility\n"
        "; another comment\n"
        "[DEFAULT]\n"
        "shared = from default\n"
        "Own = default value\n"
        "\n"
        "[Global]\r\n"
        "  Name =   RAVO10  \n"
        "path: C:\\a=b\n"
        "empty =\n"
        "[1.0.2]\n"
        "OWN = section value\n"
        "note = a # not a comment\n",
        "test.ini");
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    // Keys ignore letter case but section names do not. An empty value is an empty string,
    // distinct from nullopt for a missing key, and DEFAULT can't be queried as a section itself.
    const Case cases[] = {
        {"Global", "Name", "RAVO10"},           {"Global", "NAME", "RAVO10"},
        {"Global", "path", "C:\\a=b"},          {"Global", "empty", ""},
        {"Global", "shared", "from default"},   {"1.0.2", "own", "section value"},
        {"1.0.2", "note", "a # not a comment"}, {"global", "name", std::nullopt},
        {"Global", "missing", std::nullopt},    {"DEFAULT", "shared", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.value(c.section, c.key), c.value) << c.section << " " << c.key;
    }
    EXPECT_TRUE(ini.has_section("Global"));
    EXPECT_FALSE(ini.has_section("global"));
    EXPECT_FALSE(ini.has_section("DEFAULT"));

    // DEFAULT's Own is left out because the section's OWN overrides it; keys are listed in lower
    // case.
    const std::vector<IniFile::Item> items = {
        {"own", "section value"}, {"note", "a # not a comment"}, {"shared", "from default"}};
    EXPECT_EQ(ini.items("1.0.2"), items) << "own keys in file order, then DEFAULT's";
}

TEST(IniFile, RefusesWhatTheRulesDoNotAllow) {
    const char* const cases[] = {
        "[a]\nkey = 1\n[a]\n",           // section twice
        "[a]\nKey = 1\nkey = 2\n",       // key twice, regardless of case
        "[a]\njust words\n",             // neither key, section nor comment
        "key = 1\n[a]\n",                // key before any section
        "[]\n",                          // empty section name
        "[a]\n= value\n",                // value without a key
        "[a]\nkey = 1 ; comment\n[a\n",  // broken header
    };
    for (const char* text : cases) {
        EXPECT_THROW(IniFile::parse(text, "bad.ini"), IniFormatError) << text;
    }
    try {
        IniFile::parse("[a]\n\nstray\n", "bad.ini");
    } catch (const IniFormatError& e) {
        EXPECT_EQ(e.message(), "File bad.ini, line 3: not a section, a key or a comment: stray");
    }
}

TEST(IniFile, UnreadableFileIsAnOSError) {
    QTemporaryDir dir;
    EXPECT_THROW(IniFile::read(dir.path() + "/none.ini"), OSError);
    // A directory exists but can't be read as a file, so it must fail in the same way.
    EXPECT_THROW(IniFile::read(dir.path()), OSError);
}

}  // namespace
}  // namespace tarvel::core
