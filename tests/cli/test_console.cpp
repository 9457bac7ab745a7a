#include <gtest/gtest.h>

#include "cli/console.h"

namespace tarvel::cli {
namespace {

TEST(Console, AStepRewritesItsLineOnATerminalAndHasOneElsewhere) {
    // Erased to the end of the line, written, the cursor back at the line's start.
    EXPECT_EQ(step_text(QStringLiteral("pin 2 of 9: pin 2 (R1, pin 2)"), true),
              QStringLiteral("\033[Ktarvel-cli: pin 2 of 9: pin 2 (R1, pin 2)\r"));
    EXPECT_EQ(step_text(QStringLiteral("pin 2 of 9: pin 2 (R1, pin 2)"), false),
              QStringLiteral("tarvel-cli: pin 2 of 9: pin 2 (R1, pin 2)\n"));
}

}  // namespace
}  // namespace tarvel::cli
