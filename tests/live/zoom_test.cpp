// SPDX-License-Identifier: GPL-3.0-or-later
// The Y range of the signal charts.
#include <gtest/gtest.h>

#include "live/chartbuffers.h"
#include "live/source.h"
#include "live/zoom.h"

namespace {

struct ZoomCase {
    const char* what;
    int source;
    uint16_t autoZoom;
    double smallest; // every element lies between these two
    double largest;
    double yMin;
    double yMax;
};

const ZoomCase kCases[] = {
    {"NORM fixed", kSourceNorm, 0, 300, 700, 0.0, 1000.0},
    {"INT fixed", kSourceInt, 0, 300, 700, 0.0, 4096.0},
    {"GF fixed", kSourceGf, 0, 12, 14.5, 0.0, 200.0},
    {"RAW fixed", kSourceRaw, 0, 300, 700, 0.0, 4096.0},
    {"GF zoom", kSourceGf, 1, 12.0, 14.5, 9.0, 17.5},
    {"NORM zoom floor is 0, not -10", kSourceNorm, 1, 5, 800, 0.0, 815.0},
    {"INT zoom", kSourceInt, 1, 1000, 2000, 975.0, 2025.0},
    {"RAW zoom", kSourceRaw, 1, 100, 4000, 75.0, 4025.0},
    {"all zero gives 0 to the margin", kSourceNorm, 1, 0, 0, 0.0, 15.0},
    {"all zero GF", kSourceGf, 1, 0, 0, 0.0, 3.0},
    {"flag value other than 1 keeps the fixed range", kSourceNorm, 2, 300, 700, 0.0, 1000.0},
};

TEST(SignalYRange, FixedAndZoomedTable) {
    for (const ZoomCase& c : kCases) {
        double buf[kChartBufferLen];
        // Smallest and largest at the two ends, the rest in between: the scan must see all 300.
        for (int i = 0; i < kChartBufferLen; ++i)
            buf[i] = (c.smallest + c.largest) / 2;
        buf[0] = c.smallest;
        buf[kChartBufferLen - 1] = c.largest;
        SignalScale s = {};
        ASSERT_EQ(GetSignalScale(c.source, &s), 1) << c.what;
        double yMin = -1, yMax = -1;
        SignalYRange(buf, kChartBufferLen, &s, c.autoZoom, &yMin, &yMax);
        EXPECT_DOUBLE_EQ(yMin, c.yMin) << c.what;
        EXPECT_DOUBLE_EQ(yMax, c.yMax) << c.what;
    }
}

TEST(SignalYRange, ZoomIncludesTheBandTraces) {
    // Values near 600, band limits 0 (nothing taught, or frames charted under another SOURCE).
    double buf[kChartBufferLen];
    for (int k = 0; k < kChartFrames; ++k) {
        buf[3 * k] = 600 + k % 3;
        buf[3 * k + 1] = 0;
        buf[3 * k + 2] = 0;
    }
    SignalScale s = {};
    GetSignalScale(kSourceNorm, &s);
    double yMin, yMax;
    SignalYRange(buf, kChartBufferLen, &s, 1, &yMin, &yMax);
    EXPECT_DOUBLE_EQ(yMin, 0.0);
    EXPECT_DOUBLE_EQ(yMax, 617.0);
}

TEST(GetSignalScale, NoChartForOtherSources) {
    SignalScale s = {};
    EXPECT_EQ(GetSignalScale(4, &s), 0);
    EXPECT_EQ(GetSignalScale(-1, &s), 0);
}

} // namespace
