/*
 * Checks firmware_matches_mask against a table of masks, where a mask is one version or an
 * inclusive range written with a hyphen.
 */
#include <gtest/gtest.h>

#include "core/ivmeasurer/firmware_mask.h"

namespace tarvel::core {
namespace {

// A malformed mask matches nothing and does not throw; this covers blanks around the hyphen, a
// missing end, three versions in a row and a number too large to hold. A missing third number
// counts as zero, so 1.0 matches 1.0.0. A range written backwards is empty.
TEST(FirmwareMask, MatchesVersionsAndInclusiveRanges) {
    struct Case {
        const char* mask;
        const char* firmware;
        bool matches;
    };
    const Case cases[] = {
        {"1.0.0-1.2.0", "1.0.0", true},
        {"1.0.0-1.2.0", "1.1.7", true},
        {"1.0.0-1.2.0", "1.2.0", true},
        {"1.0.0-1.2.0", "1.2.1", false},
        {"1.0.0-1.2.0", "0.9.9", false},
        {"1.0", "1.0.0", true},
        {"1.0.12", "1.0.12", true},
        {"1.0.12", "1.0.1", false},
        {"1.0.10-1.0.9", "1.0.9", false},  // numbers, not text
        {"1.0.9-1.0.10", "1.0.10", true},
        {"1.0.0a1-1.0.0", "1.0.0", true},
        {"1.0.0b2", "1.0.0", false},
        {"0.9-1.0.0b1", "1.0.0", false},  // a pre-release comes before its release
        {"0.9-1.0a1", "0.9.5", true},
        {"1.0.0-1.1.0-1.2.0", "1.1.0", false},
        {"1.x", "1.0.0", false},
        {"1.0.0 - 1.2.0", "1.1.0", false},
        {"1.0.0-", "1.0.0", false},
        {"", "1.0.0", false},
        {"1", "1.0.0", false},
        {"1.0.0.0", "1.0.0", false},
        {"1.0.0c1", "1.0.0", false},
        {"99999999999999999999.0", "1.0.0", false},
    };
    for (const Case& c : cases) {
        // The firmware is the first argument and the mask the second, the reverse of the table's
        // columns.
        EXPECT_EQ(firmware_matches_mask(c.firmware, c.mask), c.matches)
            << c.mask << " / " << c.firmware;
    }
}

}  // namespace
}  // namespace tarvel::core
