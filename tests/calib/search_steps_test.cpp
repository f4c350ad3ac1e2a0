// SPDX-License-Identifier: GPL-3.0-or-later
// The halving search of the transmitter power.
#include <gtest/gtest.h>

#include <vector>

#include "calib/search_steps.h"

namespace {

// The powers the ten passes write when each pass measures levels[pass].
std::vector<int> PowersWritten(const std::vector<uint16_t>& levels, uint16_t* finalPower) {
    PowerSearchState s;
    PowerSearchBegin(&s);
    std::vector<int> written;
    for (int pass = 0; pass < kSearchPasses; ++pass) {
        written.push_back(s.power);
        PowerSearchAdvance(&s, levels[pass]);
    }
    *finalPower = s.power;
    return written;
}

TEST(SearchSteps, PowersPerPass) {
    struct Case {
        const char* what;
        std::vector<uint16_t> levels;
        std::vector<int> powers;
        uint16_t finalPower;
    };
    const Case cases[] = {
        {"always too bright", std::vector<uint16_t>(10, 4000), {512, 256, 128, 64, 32, 16, 8, 4, 2, 1}, 1},
        {"always too dark",
         std::vector<uint16_t>(10, 1000),
         {512, 768, 896, 960, 992, 1000, 1000, 1000, 1000, 1000},
         1000},
        {"the target level itself goes up",
         std::vector<uint16_t>(10, 3750),
         {512, 768, 896, 960, 992, 1000, 1000, 1000, 1000, 1000},
         1000},
        {"converging",
         {4000, 3000, 3800, 3700, 3760, 3740, 3751, 3749, 3750, 3755},
         {512, 256, 384, 320, 352, 336, 344, 340, 342, 343},
         343},
    };
    for (const Case& c : cases) {
        uint16_t finalPower = 0;
        EXPECT_EQ(PowersWritten(c.levels, &finalPower), c.powers) << c.what;
        // the last pass changes nothing: the power kept is the one last measured
        EXPECT_EQ(finalPower, c.finalPower) << c.what;
    }
}

TEST(SearchSteps, LevelIsTheLargerChannelAndTheWindowIsOpen) {
    EXPECT_EQ(SearchLevel(3000, 2000), 3000);
    EXPECT_EQ(SearchLevel(2000, 3000), 3000);
    const struct {
        uint16_t m;
        uint16_t accepted;
    } window[] = {{2500, 0}, {2501, 1}, {3750, 1}, {3899, 1}, {3900, 0}, {0, 0}, {65535, 0}};
    for (const auto& w : window)
        EXPECT_EQ(SearchLevelAccepted(w.m), w.accepted) << w.m;
}

} // namespace
