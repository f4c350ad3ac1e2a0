// SPDX-License-Identifier: GPL-3.0-or-later
// Unpacking of the profile blocks and the profile chart's limits.
#include <gtest/gtest.h>

#include "live/profile.h"

namespace {

constexpr int kAnswerWords = 18;

// Answer of block b whose point j carries the word 1000*b + j.
void BlockAnswer(int b, uint16_t* w) {
    for (int i = 0; i < kAnswerWords; ++i)
        w[i] = 0;
    w[0] = 0x00AA;
    w[1] = 9;
    for (int j = 0; j < 16; ++j)
        w[2 + j] = static_cast<uint16_t>(1000 * b + j);
}

TEST(ProfileBlocks, TenBlocksFillTheBufferAndTheLastCarriesTheExtras) {
    uint16_t w[kAnswerWords];
    for (int b = 0; b < kProfileBlocks; ++b) {
        BlockAnswer(b, w);
        if (b == 9) {
            w[8] = 905;
            w[9] = 812;
            w[10] = 120;
        }
        StoreProfileBlock(b, w);
    }
    EXPECT_DOUBLE_EQ(ProfileBuffer[0], 0.0);
    EXPECT_DOUBLE_EQ(ProfileBuffer[17], 100.1);  // block 1, point 1
    EXPECT_DOUBLE_EQ(ProfileBuffer[143], 801.5); // block 8, point 15
    EXPECT_DOUBLE_EQ(ProfileBuffer[144], 900.0); // block 9, point 0
    EXPECT_DOUBLE_EQ(ProfileBuffer[149], 900.5); // block 9, point 5: words 8.. are not points
    EXPECT_EQ(ProfileMaxWord, 905);
    EXPECT_EQ(ProfileMinWord, 812);
    EXPECT_EQ(ProfileLength, 120);
}

TEST(ProfileBlocks, LengthAboveTheBufferIsKeptAt150) {
    uint16_t w[kAnswerWords];
    BlockAnswer(9, w);
    w[10] = 4000;
    StoreProfileBlock(9, w);
    EXPECT_EQ(ProfileLength, kProfilePoints);
    ProfileView v;
    ProfileViewLimits(1, 905, 812, 4000, &v); // also a length that never went through the store
    EXPECT_EQ(v.points, kProfilePoints);
    EXPECT_EQ(v.pointsPerScreen, kProfilePoints + 2);
}

TEST(ProfileView, ZoomFollowsTheProfileFixedShowsAll) {
    struct {
        const char* name;
        uint16_t zoom, maxWord, minWord, length;
        double yMin, yMax;
        int pps, points;
    } const cases[] = {
        {"zoom", 1, 905, 812, 120, 78.2, 93.5, 122, 120},
        {"zoom, low minimum", 1, 905, 20, 120, 0.0, 93.5, 122, 120},
        {"zoom, minimum above maximum", 1, 100, 900, 10, 13.0, 87.0, 12, 10},
        {"fixed", 0, 905, 812, 120, 0.0, 200.0, 151, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileView v;
        ProfileViewLimits(c.zoom, c.maxWord, c.minWord, c.length, &v);
        EXPECT_NEAR(v.yMin, c.yMin, 1e-9);
        EXPECT_NEAR(v.yMax, c.yMax, 1e-9);
        EXPECT_EQ(v.pointsPerScreen, c.pps);
        EXPECT_EQ(v.points, c.points);
    }
}

} // namespace
