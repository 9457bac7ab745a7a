// The device simulator's command line, run as a user would.

#include <gtest/gtest.h>

#include "tests/support/program_run.h"

namespace {

using tarvel::test::run_program;

const QString SIMULATOR = QStringLiteral("platform/orla/orla-device-sim");

TEST(OrlaDeviceSim, HelpShowsTheUsageAndMalformedLinesFail) {
    for (const QString& spelling : {QStringLiteral("-h"), QStringLiteral("--help")}) {
        const auto help = run_program(SIMULATOR, {spelling});
        EXPECT_EQ(help.status, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith("usage: orla-device-sim [-h] --port N"))
            << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("--answer-delay-ms MS")) << help.out.toStdString();
        // Help is a successful run, so its text goes to standard output with status 0 and standard
        // error stays empty.
        EXPECT_TRUE(help.err.isEmpty());
    }
    // A port that is no number is refused while the command line is read: status 2 and the usage
    // text, this time on standard error, so it cannot be mistaken for output.
    const auto bad = run_program(SIMULATOR, {QStringLiteral("--port"), QStringLiteral("x")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.startsWith("usage: orla-device-sim")) << bad.err.toStdString();
}

}  // namespace
