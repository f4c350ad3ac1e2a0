// SPDX-License-Identifier: GPL-3.0-or-later
// Rolling buffers of the strip charts and the gloss-factor history.
// A chart buffer holds the last 100 frames as triples, oldest first: triple k
// occupies elements 3k, 3k+1, 3k+2, the layout a three-trace strip chart takes
// in one plot call.
#pragma once

#include <cstdint>

constexpr int kChartFrames = 100;
constexpr int kChartTraces = 3;
constexpr int kChartBufferLen = kChartFrames * kChartTraces; // 300
constexpr int kGfHistoryLen = 1000;

extern double RawChartBuffer[kChartBufferLen];  // CH_REF, CH_DIR, CH_DIF
extern double NormChartBuffer[kChartBufferLen]; // NORM, upper, lower band limit
extern double IntChartBuffer[kChartBufferLen];  // INT, upper, lower band limit
extern double GfChartBuffer[kChartBufferLen];   // GF, upper, lower band limit
// GF of the last 1000 frames, oldest first, newest in element 999.
// The monitor reads it and its RESET clears it.
extern double GfHistory[kGfHistoryLen];
// How many GF were ever appended to GfHistory: tells which of its values are
// the parts that came since a moment (the monitor's RESET, an alarm's part).
extern uint32_t GfHistoryAppended;
// Timer() of each of the last 100 frames, oldest first, the same frames as the
// chart buffers; -1.0 where no frame has been received yet.
extern double ChartFrameTimes[kChartFrames];

// Drops the oldest triple and writes the new one into elements 297..299.
void AppendTriple(double* buffer, double first, double second, double third);
// Drops the oldest GF and writes gf into element 999.
void AppendGfHistory(double gf);
// Appends MeasuredValues with TeachBand to the four chart buffers, and gf to GfHistory.
void AppendChartFrame();
// Seconds from one frame to the next on the charts: the median of the gaps
// between the buffered frames, so a pause between two runs does not stretch
// the scale. 0.0 while fewer than two frame times are known.
double ChartFramePeriod();
// Timer() of the oldest and of the newest frame the buffers hold; both -1.0 before the first.
void ChartFramesSpan(double* oldestS, double* newestS);
