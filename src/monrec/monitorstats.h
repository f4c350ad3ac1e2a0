// SPDX-License-Identifier: GPL-3.0-or-later
// Statistics of the monitor window: the gloss factors of the last n frames,
// judged against the nominal GF and tolerance of teach row 1 (vector 0).
#pragma once

#include <cstdint>

constexpr int32_t kMonitorMaxScans = 1000; // GfHistory and the window hold this many values
constexpr int32_t kMonitorMinScans = 1;

struct MonitorStats {
    int32_t n;         // values in the window, 1..1000
    double mean;       // GF TREND
    double stdDev;     // sample standard deviation; 0.0 when the window holds one value
    double minimum;    // smallest value of the window
    double maximum;    // largest value of the window
    int32_t good;      // values that pass the tolerance test
    double badPercent; // share of the window that failed it, in percent
    double axisLow;    // trend chart Y axis: minimum - 1, not below 0
    double axisHigh;   // maximum + 1
};

// A value is good inside gf0 - tol .. gf0 + tol, the band widened by 0.001 on
// both sides so that a value on the limit does not fail by rounding.
bool GfWithinTolerance(double v, double gf0, double tol);

// The number of scans the window can hold: n below 1 gives 1, above 1000 gives 1000.
int32_t ClampScanCount(int32_t n);

// history: kMonitorMaxScans values, oldest first. Uses its last n (clamped),
// copies them oldest first into window (room for kMonitorMaxScans) and fills stats.
void ComputeMonitorStats(const double* history, int32_t n, double gf0, double tol, double* window,
                         MonitorStats* stats);
