#include <gtest/gtest.h>

#include "app/toolkit_arguments.h"

namespace tarvel::app {
namespace {

TEST(ToolkitArguments, OnlyTheToolkitsOwnOptionsAreTakenOut) {
    struct Case {
        QStringList given;
        QStringList kept;
    };
    const Case cases[] = {
        {{"-platform", "offscreen", "--en"}, {"--en"}},
        {{"-style=fusion", "-reverse", "-a", "virtual"}, {"-a", "virtual"}},
        {{"--window", "pc", "-platform"}, {"--window", "pc"}},
        {{"--platform", "offscreen", "--style=fusion", "--reverse", "--en"}, {"--en"}},
        {{"--reference-oscilloscope", "virtual", "--s"},
         {"--reference-oscilloscope", "virtual", "--s"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(without_toolkit_arguments(c.given), c.kept) << c.given.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace tarvel::app
