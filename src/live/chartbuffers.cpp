// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/chartbuffers.h"

#include "live/dataframe.h"
#include "live/teachband.h"
#include "ui/ui.h"

#include <algorithm>

namespace {
constexpr int kNewestTriple = kChartBufferLen - kChartTraces; // 297
constexpr double kNoFrameTime = -1.0;

struct FrameTimesAtStart {
    FrameTimesAtStart() { std::fill(ChartFrameTimes, ChartFrameTimes + kChartFrames, kNoFrameTime); }
};
double FrameGaps[kChartFrames]; // working copy for the median
} // namespace

double RawChartBuffer[kChartBufferLen] = {};
double NormChartBuffer[kChartBufferLen] = {};
double IntChartBuffer[kChartBufferLen] = {};
double GfChartBuffer[kChartBufferLen] = {};
double GfHistory[kGfHistoryLen] = {};
uint32_t GfHistoryAppended = 0;
double ChartFrameTimes[kChartFrames];
static FrameTimesAtStart frameTimesAtStart;

void AppendTriple(double* buffer, double first, double second, double third) {
    Shift(buffer, kChartBufferLen, -kChartTraces, buffer);
    buffer[kNewestTriple] = first;
    buffer[kNewestTriple + 1] = second;
    buffer[kNewestTriple + 2] = third;
}

void AppendGfHistory(double gf) {
    Shift(GfHistory, kGfHistoryLen, -1, GfHistory);
    GfHistory[kGfHistoryLen - 1] = gf;
    ++GfHistoryAppended;
}

void AppendChartFrame() {
    const MeasuredFrame& m = MeasuredValues;
    const TeachBandLimits& b = TeachBand;
    AppendTriple(RawChartBuffer, m.chRef, m.chDir, m.chDif);
    AppendTriple(NormChartBuffer, m.norm, b.normUpper, b.normLower);
    AppendTriple(IntChartBuffer, m.intensity, b.intUpper, b.intLower);
    AppendTriple(GfChartBuffer, m.gf, b.gfUpper, b.gfLower);
    AppendGfHistory(m.gf);
    std::copy(ChartFrameTimes + 1, ChartFrameTimes + kChartFrames, ChartFrameTimes);
    ChartFrameTimes[kChartFrames - 1] = Timer();
}

void ChartFramesSpan(double* oldestS, double* newestS) {
    *oldestS = kNoFrameTime;
    *newestS = kNoFrameTime;
    for (int i = 0; i < kChartFrames; ++i) {
        if (ChartFrameTimes[i] < 0.0) continue;
        if (*oldestS < 0.0) *oldestS = ChartFrameTimes[i];
        *newestS = ChartFrameTimes[i];
    }
}

double ChartFramePeriod() {
    int n = 0;
    for (int i = 1; i < kChartFrames; ++i) {
        if (ChartFrameTimes[i - 1] >= 0.0 && ChartFrameTimes[i] >= ChartFrameTimes[i - 1])
            FrameGaps[n++] = ChartFrameTimes[i] - ChartFrameTimes[i - 1];
    }
    if (n == 0) return 0.0;
    std::nth_element(FrameGaps, FrameGaps + n / 2, FrameGaps + n);
    return FrameGaps[n / 2];
}
