// SPDX-License-Identifier: GPL-3.0-or-later
// The showing step: displays, big displays, LED, colours, teach band and buffers.
#include <gtest/gtest.h>

#include <cmath>

#include "app_fixture.h"
#include "live/acquisition.h"
#include "live/source.h"
#include "live_fixture.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

using ShowDataFrameTest = LivePanels;

// CH_REF, CH_DIR, CH_DIF, NORM, INT, GF, V-No:, TEMP, GF RAW, PP, TRIG
const uint16_t kFrame[11] = {3001, 3502, 703, 833, 2102, 1234, 17, 31, 871, 7, 1};

struct Shown {
    int panel;
    int ctrl;
    double value;
};

TEST_F(ShowDataFrameTest, EveryDisplayShowsItsValue) {
    DecodeWords(kFrame);
    ShowDataFrame();
    const Shown shown[] = {
        {hDATAP, DATAP_CHREF, 3001},     {hDATAP, DATAP_BAR_CHREF, 3001}, {hDATAP, DATAP_CHDIR, 3502},
        {hDATAP, DATAP_BAR_CHDIR, 3502}, {hDATAP, DATAP_CHDIF, 703},      {hDATAP, DATAP_BAR_CHDIF, 703},
        {hDATAP, DATAP_NORM, 833},       {hDATAP, DATAP_INT, 2102},       {hDATAP, DATAP_GF, 123.4},
        {hGFPANEL, GFPANEL_GF, 123.4},   {hCALIBP2, CALIBP2_GFRAW, 87.1}, {hDATAP, DATAP_VEC, 17},
        {hVECPANEL, VECPANEL_VEC, 17},   {hDATAP, DATAP_TEMP, 31},        {hDATAP, DATAP_PP, 0.7},
        {hDATAP, DATAP_TRIGLED, 1},
    };
    for (const Shown& s : shown) {
        double v = -1;
        ASSERT_EQ(GetCtrlVal(s.panel, s.ctrl, &v), 0) << s.ctrl;
        EXPECT_DOUBLE_EQ(v, s.value) << "control " << s.ctrl;
    }
}

TEST_F(ShowDataFrameTest, TrigLedLitByAnyNonZeroState) {
    const uint16_t states[][2] = {{0, 0}, {1, 1}, {2, 1}, {0x8000, 1}, {0, 0}};
    for (const auto& s : states) {
        uint16_t f[11] = {};
        f[10] = s[0];
        DecodeWords(f);
        ShowDataFrame();
        int lit = -1;
        GetCtrlVal(hDATAP, DATAP_TRIGLED, &lit);
        EXPECT_EQ(lit, s[1]) << s[0];
    }
}

TEST_F(ShowDataFrameTest, BigGfBackgroundRedOnlyWithoutVector) {
    const struct {
        uint16_t vectorNo;
        int colour;
    } cases[] = {{255, VAL_RED}, {0, VAL_GREEN},   {30, VAL_GREEN},
                 {255, VAL_RED}, {254, VAL_GREEN}, {256, VAL_GREEN}};
    for (const auto& c : cases) {
        uint16_t f[11] = {};
        f[6] = c.vectorNo;
        DecodeWords(f);
        ShowDataFrame();
        EXPECT_EQ(PaintedBackground(hGFPANEL, GFPANEL_GF), c.colour) << "V-No: " << c.vectorNo;
    }
}

// The band reaches the buffers from the row chosen in No.:, whatever V-No: the sensor reports.
TEST_F(ShowDataFrameTest, BandFromTheRowOfNoIntoTheSelectedBuffer) {
    const struct {
        int source;
        double* buffer;
        double upper, lower;
    } cases[] = {
        {kSourceNorm, NormChartBuffer, 1000, 965}, // 990 + 25 capped
        {kSourceInt, IntChartBuffer, 1600, 1400},  // 1500 +- 100
        {kSourceGf, GfChartBuffer, 1015, 965},     // columns 1 and 2 under EVALMODE 0
    };
    const double row[4] = {990, 25, 1500, 100};
    SetCtrlVal(hTTP, TTP_NO, 3);
    for (int c = 0; c < 4; ++c)
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(c + 1, 4), row[c]);
    SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 8), 50.0); // row of V-No: 7: not used

    for (const auto& c : cases) {
        SetSource(c.source);
        uint16_t f[11] = {};
        f[6] = 7;
        DecodeWords(f);
        ShowDataFrame();
        EXPECT_DOUBLE_EQ(c.buffer[298], c.upper) << c.source;
        EXPECT_DOUBLE_EQ(c.buffer[299], c.lower) << c.source;
        // The other buffers get no band for this frame.
        for (double* other : {NormChartBuffer, IntChartBuffer, GfChartBuffer}) {
            if (other == c.buffer) continue;
            EXPECT_EQ(other[298], 0.0);
            EXPECT_EQ(other[299], 0.0);
        }
    }

    SetSource(kSourceRaw);
    ShowDataFrame();
    for (double* b : {NormChartBuffer, IntChartBuffer, GfChartBuffer}) {
        EXPECT_EQ(b[298], 0.0);
        EXPECT_EQ(b[299], 0.0);
    }
}

// What the consumers were handed, in order.
uint16_t gHandedGf[4] = {};
int gHanded = 0;
void NoteHanded(const MeasuredFrame& frame) {
    if (gHanded < 4) gHandedGf[gHanded] = frame.gfWord;
    ++gHanded;
}
int gSecondHanded = 0;
void NoteSecond(const MeasuredFrame&) {
    ++gSecondHanded;
}

TEST_F(ShowDataFrameTest, EveryShownFrameGoesOnceToEachConsumer) {
    gHanded = 0;
    gSecondHanded = 0;
    ASSERT_EQ(AddFrameConsumer(NoteHanded), 0);
    ASSERT_EQ(AddFrameConsumer(NoteHanded), 0); // a second add is not a second consumer
    ASSERT_EQ(AddFrameConsumer(NoteSecond), 0);
    for (uint16_t gf : {851, 852, 853}) {
        uint16_t f[11] = {};
        f[5] = gf;
        DecodeWords(f);
        ShowDataFrame();
    }
    RemoveFrameConsumer(NoteHanded);
    uint16_t f[11] = {};
    DecodeWords(f);
    ShowDataFrame();
    RemoveFrameConsumer(NoteSecond);
    EXPECT_EQ(gHanded, 3);
    EXPECT_EQ(gHandedGf[0], 851);
    EXPECT_EQ(gHandedGf[2], 853);
    EXPECT_EQ(gSecondHanded, 4);
}

TEST_F(ShowDataFrameTest, BuffersKeepTheLastHundredFramesOldestFirst) {
    SetSource(kSourceRaw);
    for (int k = 1; k <= 103; ++k) {
        uint16_t f[11] = {};
        f[0] = static_cast<uint16_t>(k);        // CH_REF
        f[1] = static_cast<uint16_t>(1000 + k); // CH_DIR
        f[2] = static_cast<uint16_t>(2000 + k); // CH_DIF
        f[3] = static_cast<uint16_t>(k);        // NORM
        f[4] = static_cast<uint16_t>(k);        // INT
        f[5] = static_cast<uint16_t>(10 * k);   // GF k.0
        DecodeWords(f);
        ShowDataFrame();
    }
    // Frames 4..103 remain; triple j holds frame j + 4.
    for (int j = 0; j < 100; ++j) {
        const double k = j + 4;
        ASSERT_EQ(RawChartBuffer[3 * j], k) << j;
        ASSERT_EQ(RawChartBuffer[3 * j + 1], 1000 + k) << j;
        ASSERT_EQ(RawChartBuffer[3 * j + 2], 2000 + k) << j;
        ASSERT_EQ(NormChartBuffer[3 * j], k);
        ASSERT_EQ(IntChartBuffer[3 * j], k);
        ASSERT_DOUBLE_EQ(GfChartBuffer[3 * j], k);
    }
    // GfHistory: the 103 gloss factors at the end, zeros before them.
    EXPECT_DOUBLE_EQ(GfHistory[999], 103.0);
    EXPECT_DOUBLE_EQ(GfHistory[897], 1.0);
    EXPECT_EQ(GfHistory[896], 0.0);
}

// The buffer holds 99 zero triples before the new one; the chart draws the new one
// alone, with gaps, not zeros, for the frames that never came.
TEST_F(ShowDataFrameTest, FirstFrameAfterStartChartsTheNewOneAfter99Gaps) {
    SetSource(kSourceRaw);
    const uint16_t f[11] = {1111, 2222, 3333};
    DecodeWords(f);
    ShowDataFrame();
    PlotSelectedSignal();
    for (int i = 0; i < 297; ++i)
        ASSERT_EQ(RawChartBuffer[i], 0.0) << i;
    const double newest[3] = {1111, 2222, 3333};
    for (int t = 0; t < 3; ++t) {
        std::vector<double> v = TraceValues(DATAP_CHART_RAW, t);
        ASSERT_EQ(v.size(), 100u) << "trace " << t;
        for (int i = 0; i < 99; ++i)
            ASSERT_TRUE(std::isnan(v[i])) << "trace " << t << " point " << i << ": " << v[i];
        EXPECT_EQ(v[99], newest[t]) << "trace " << t;
    }
}

} // namespace
