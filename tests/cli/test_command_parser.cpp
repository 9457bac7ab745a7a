// Positional arguments beside the options of a command.

#include <gtest/gtest.h>

#include "cli/command_parser.h"

namespace {

using tarvel::appcore::OptionParserExit;
using tarvel::cli::CommandParser;

// Builds a new parser on each call, so no test sees state from another's parse. Usage text lists
// options, then positionals, each in the order added here, and two tests compare it literally;
// adding, renaming or reordering an entry means updating those strings.
CommandParser compare_parser() {
    CommandParser parser("tool compare", "Compares.");
    parser.add_positional("REF", "reference");
    parser.add_positional("TEST", "test");
    // The 5V default is what cases without --voltage expect back. The tests also abbreviate
    // --voltage to --volt and --all-plots to --all, so a new option sharing either prefix could
    // make those cases ambiguous.
    parser.options().add_text({"--voltage"}, "voltage", "V", "voltage",
                              tarvel::appcore::OptionParser::Arity::EXACTLY_ONE, QString("5V"));
    parser.options().add_flag({"--all-plots"}, "all_plots", "every plot");
    parser.options().add_text({"--threshold"}, "threshold", "N", "threshold");
    return parser;
}

TEST(CommandParser, TellsPositionalsFromOptionValues) {
    struct Case {
        QStringList arguments;
        QStringList positionals;
        QString voltage;
    };
    for (const Case& c : {
             // An option's value must not be counted as a positional: in a --voltage 1.2V b, 1.2V
             // goes to the option and a and b remain. After --, even -a is a positional.
             Case{{"a", "b"}, {"a", "b"}, "5V"},
             Case{{"--voltage", "12V", "a", "b"}, {"a", "b"}, "12V"},
             Case{{"a", "--volt=3.3V", "b"}, {"a", "b"}, "3.3V"},
             Case{{"a", "--voltage", "1.2V", "b"}, {"a", "b"}, "1.2V"},
             Case{{"--", "-a", "b"}, {"-a", "b"}, "5V"},
             // A flag takes no value, so a positional may follow it.
             Case{{"--all-plots", "a", "b"}, {"a", "b"}, "5V"},
             Case{{"a", "--all", "b", "--voltage", "12V"}, {"a", "b"}, "12V"},
             // Negative numbers are values, of options and as positionals.
             Case{{"-1", "--threshold", "-5", "-2.5"}, {"-1", "-2.5"}, "5V"},
             Case{{"--voltage", "-.5", "a", "b"}, {"a", "b"}, "-.5"},
         }) {
        const auto parsed = compare_parser().parse(c.arguments);
        EXPECT_EQ(parsed.positionals, c.positionals) << c.arguments.join(' ').toStdString();
        // The dereference needs a value to be present, which the 5V default provides when the
        // arguments omit --voltage.
        EXPECT_EQ(*parsed.options.text("voltage"), c.voltage);
    }
}

TEST(CommandParser, MalformedCommandLinesNameThePositionals) {
    struct Case {
        QStringList arguments;
        QString error;
    };
    for (const Case& c : {
             // Only unfilled positionals are named: a fills REF, so TEST alone is missing, while
             // an empty command line reports both. With three arguments the surplus c is the one
             // reported.
             Case{{"a"}, "tool compare: error: the following arguments are required: TEST\n"},
             Case{{}, "tool compare: error: the following arguments are required: REF, TEST\n"},
             Case{{"a", "b", "c"}, "tool compare: error: unrecognized arguments: c\n"},
             Case{{"a", "b", "--bogus"}, "tool compare: error: unrecognized arguments: --bogus\n"},
             Case{{"a", "b", "--voltage"},
                  "tool compare: error: argument --voltage: expected one argument\n"},
         }) {
        try {
            // Parsing has to throw here. If it returns, the failure is recorded without ending the
            // loop, so the remaining cases still run.
            compare_parser().parse(c.arguments);
            ADD_FAILURE() << "accepted: " << c.arguments.join(' ').toStdString();
        } catch (const OptionParserExit& exit) {
            EXPECT_EQ(exit.status(), 2);
            EXPECT_EQ(exit.text(),
                      "usage: tool compare [-h] [-v] [--voltage V] [--all-plots] [--threshold N] "
                      "REF TEST\n" +
                          c.error);
        }
    }
}

TEST(CommandParser, RequiredOptionsAreShownWithoutBracketsAndChecked) {
    CommandParser parser("tool scan", "Scans.");
    parser.add_positional("PLAN", "plan");
    parser.options().add_text({"--channel"}, "channel", "PATH", "measurer",
                              tarvel::appcore::OptionParser::Arity::REQUIRED);
    // Usage shows the first spelling, -o, while the parsed value is looked up under the key
    // output.
    parser.options().add_text({"-o", "--output"}, "output", "OUT", "archive",
                              tarvel::appcore::OptionParser::Arity::REQUIRED);
    // PLAN was added before the options, yet it comes last in usage.
    EXPECT_EQ(parser.format_usage(), "usage: tool scan [-h] [-v] --channel PATH -o OUT PLAN\n");
    EXPECT_EQ(*parser.parse({"p", "--channel", "virtual", "-o", "x"}).options.text("output"), "x");
    try {
        parser.parse({"p", "-o", "x"});
        ADD_FAILURE() << "accepted without --channel";
    } catch (const OptionParserExit& exit) {
        EXPECT_EQ(exit.status(), 2);
        EXPECT_TRUE(exit.text().endsWith(
            "tool scan: error: the following arguments are required: --channel\n"))
            << exit.text().toStdString();
    }
}

TEST(CommandParser, HelpListsThePositionals) {
    try {
        // The abbreviation --he is enough to ask for help, and help wins over the missing TEST:
        // the exit status is 0, not the 2 of a usage error.
        compare_parser().parse({"a", "--he"});
        ADD_FAILURE() << "no help";
    } catch (const OptionParserExit& exit) {
        EXPECT_EQ(exit.status(), 0);
        EXPECT_TRUE(
            exit.text().startsWith("usage: tool compare [-h] [-v] [--voltage V] [--all-plots] "
                                   "[--threshold N] REF TEST\n"));
        // Names are padded to a common column, so REF gets three spaces and TEST two before their
        // descriptions.
        EXPECT_TRUE(
            exit.text().contains("\npositional arguments:\n  REF   reference\n  TEST  test\n"
                                 "\noptions:\n"))
            << exit.text().toStdString();
    }
}

TEST(CommandParser, ARepeatedLastPositionalTakesOneOrMore) {
    CommandParser parser("tool learn", "Learns.");
    parser.add_positional("REF", "reference");
    // REF takes the first argument and GOOD all the rest: r g1 g2 g3 leaves three for GOOD, r
    // alone leaves none and is an error.
    parser.add_positional("GOOD", "good board", CommandParser::Count::ONE_OR_MORE);
    EXPECT_EQ(parser.parse({"r", "g1", "g2", "g3"}).positionals,
              (QStringList{"r", "g1", "g2", "g3"}));
    EXPECT_EQ(parser.parse({"r", "g1"}).positionals, (QStringList{"r", "g1"}));
    try {
        parser.parse({"r"});
        ADD_FAILURE() << "no good board accepted";
    } catch (const OptionParserExit& exit) {
        EXPECT_EQ(exit.text(),
                  "usage: tool learn [-h] [-v] REF GOOD [GOOD ...]\n"
                  "tool learn: error: the following arguments are required: GOOD\n");
    }
}

}  // namespace
