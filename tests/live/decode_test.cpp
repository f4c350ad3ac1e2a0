// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding a data answer into MeasuredValues.
#include <gtest/gtest.h>

#include <cstdint>

#include "live/dataframe.h"

namespace {

// An answer with distinct words everywhere, so a shifted or swapped copy shows.
void FillDistinct(uint16_t* words) {
    for (int i = 0; i < 18; ++i)
        words[i] = static_cast<uint16_t>(0x0100 * i + 0x11);
}

TEST(DecodeAnswerWords, CopiesWordsTwoToTwelveInOrderAndIgnoresTheRest) {
    uint16_t w[18];
    FillDistinct(w);
    MeasuredFrame f = {};
    DecodeAnswerWords(w, &f);
    const uint16_t got[11] = {f.chRef,    f.chDir, f.chDif,     f.norm,   f.intensity, f.gfWord,
                              f.vectorNo, f.temp,  f.gfRawWord, f.ppWord, f.trigState};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(got[i], w[2 + i]) << "field " << i;

    // Words 0, 1 and 13..17 carry nothing: changing them changes nothing.
    MeasuredFrame g = {};
    w[0] = 0xDEAD;
    w[1] = 0xBEEF;
    for (int i = 13; i < 18; ++i)
        w[i] = 0xFFFF;
    DecodeAnswerWords(w, &g);
    EXPECT_EQ(g.chRef, f.chRef);
    EXPECT_EQ(g.trigState, f.trigState);
    EXPECT_DOUBLE_EQ(g.pp, f.pp);
}

struct TenthsCase {
    uint16_t word;
    double value;
};

TEST(DecodeAnswerWords, TenthsAreUnsignedWordsDividedByTen) {
    const TenthsCase cases[] = {{1234, 123.4}, {7, 0.7}, {0, 0.0}, {0xFFFF, 6553.5}, {0x8000, 3276.8}};
    for (const TenthsCase& c : cases) {
        uint16_t w[18] = {};
        w[7] = c.word;  // GF
        w[10] = c.word; // GF RAW
        w[11] = c.word; // PP
        MeasuredFrame f = {};
        DecodeAnswerWords(w, &f);
        EXPECT_DOUBLE_EQ(f.gf, c.value) << c.word;
        EXPECT_DOUBLE_EQ(f.gfRaw, c.value) << c.word;
        EXPECT_DOUBLE_EQ(f.pp, c.value) << c.word;
    }
}

} // namespace
