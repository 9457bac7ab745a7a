/*
 * Exercises the command-line parser: options are registered under one or more spellings with a
 * key, parse turns a list of arguments into ParsedOptions, and values are read back by key and
 * kind. Bad command lines end in OptionParserExit, while wrong registrations and reads throw
 * ordinary errors.
 */
#include <gtest/gtest.h>

#include "appcore/option_parser.h"
#include "core/errors.h"

namespace tarvel::appcore {
namespace {

// One option of each kind. The false flag stores under "color" and is true until --no-color is
// given.
OptionParser sample_parser() {
    OptionParser parser("tool", "A sample tool");
    parser.add_integer({"-n", "--count"}, "count", "NUM", "How many",
                       OptionParser::Arity::EXACTLY_ONE, 3);
    parser.add_text({"--name"}, "name", "TEXT", "A name", OptionParser::Arity::OPTIONAL, "anon");
    parser.add_flag({"-v", "--verbose"}, "verbose", "Talk more");
    parser.add_false_flag({"--no-color"}, "color", "No colors");
    return parser;
}

TEST(OptionParser, DefaultsAndValues) {
    const OptionParser parser = sample_parser();
    const ParsedOptions defaults = parser.parse({});
    EXPECT_EQ(defaults.integer("count"), 3);
    EXPECT_EQ(defaults.text("name"), QString("anon"));
    EXPECT_FALSE(defaults.flag("verbose"));
    EXPECT_TRUE(defaults.flag("color"));

    // Covers spaces around a number, a negative value, the shortened --no-c, a lone dash as a
    // value and a value joined to its short option.
    const ParsedOptions given =
        parser.parse({"--count", " -4 ", "-v", "--no-c", "--name", "-", "-n7"});
    EXPECT_EQ(given.integer("count"), 7);  // the last one wins
    EXPECT_EQ(given.text("name"), QString("-"));
    EXPECT_TRUE(given.flag("verbose"));
    EXPECT_FALSE(given.flag("color"));

    // An empty value after "=" counts as given and replaces the default "anon".
    EXPECT_EQ(parser.parse({"--name="}).text("name"), QString());
    EXPECT_EQ(parser.parse({"--count=-2"}).integer("count"), -2);
}

TEST(OptionParser, ArgumentsAfterDoubleDashAreNotOptions) {
    try {
        // After "--" the text --name is a plain argument, and this parser takes none.
        sample_parser().parse({"-v", "--", "--name"});
        FAIL();
    } catch (const OptionParserExit& exit) {
        EXPECT_EQ(exit.status(), 2);
        EXPECT_TRUE(exit.text().endsWith("tool: error: unrecognized arguments: --name\n"));
    }
}

TEST(OptionParser, ReadsOfTheWrongKindAreProgrammingErrors) {
    // The parser is a temporary that is gone after this line; the options are used without it.
    const ParsedOptions options = sample_parser().parse({});
    EXPECT_THROW(options.flag("count"), TypeError);
    EXPECT_THROW(options.integer("name"), TypeError);
    EXPECT_THROW(options.text("missing"), KeyError);
}

TEST(OptionParser, RejectsBadAndRepeatedSpellings) {
    OptionParser parser = sample_parser();
    // Refused are a name without a dash, dashes without a name, and a single dash with several
    // letters.
    for (const char* spelling : {"count", "-", "--", "-ab"}) {
        EXPECT_THROW(parser.add_flag({spelling}, "x", "x"), ValueError) << spelling;
    }
    EXPECT_THROW(parser.add_flag({"--verbose"}, "x", "x"), ValueError);
    // Taken already, although sample_parser never registers it.
    EXPECT_THROW(parser.add_flag({"-h"}, "x", "x"), ValueError);
}

}  // namespace
}  // namespace tarvel::appcore
