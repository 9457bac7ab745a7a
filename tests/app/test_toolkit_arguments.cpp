/*
 * Tests the filter that removes Qt's own options, with their values, from the command line and
 * keeps the rest in order.
 */
#include <gtest/gtest.h>

#include "app/toolkit_arguments.h"

namespace tarvel::app {
namespace {

TEST(ToolkitArguments, OnlyTheToolkitsOwnOptionsAreTakenOut) {
    struct Case {
        QStringList given;
        QStringList kept;
    };
    // Values come as the next argument or after "=", and a last "-platform" has none. "--s" and
    // "--reference-oscilloscope" stay: sharing first letters with "--style" or "--reverse" is not
    // a match.
    const Case cases[] = {
        {{"-platform", "offscreen", "--en"}, {"--en"}},
        {{"-style=fusion", "-reverse", "-a", "virtual"}, {"-a", "virtual"}},
        {{"--window", "pc", "-platform"}, {"--window", "pc"}},
        {{"--platform", "offscreen", "--style=fusion", "--reverse", "--en"}, {"--en"}},
        {{"--reference-oscilloscope", "virtual", "--s"},
         {"--reference-oscilloscope", "virtual", "--s"}},
        {{"-visual", "0x21", "-display", ":1", "-im", "ibus", "-a", "virtual"}, {"-a", "virtual"}},
        {{"-name", "tarvel", "-title", "T", "-geometry", "800x600", "-session", "s", "--en"},
         {"--en"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(without_toolkit_arguments(c.given), c.kept) << c.given.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace tarvel::app
