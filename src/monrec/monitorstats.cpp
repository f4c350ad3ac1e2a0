// SPDX-License-Identifier: GPL-3.0-or-later
#include "monrec/monitorstats.h"

#include <cmath>

namespace {
constexpr double kToleranceSlack = 0.001; // GF units added to both sides of the band
constexpr double kStartMinimum = 10000.0; // above every GF a 16-bit word in tenths can carry
constexpr double kStartMaximum = 0.0;
constexpr double kAxisMargin = 1.0; // GF units above and below the window's values
constexpr double kAxisFloor = 0.0;
constexpr double kAllBadPercent = 100.0;
} // namespace

bool GfWithinTolerance(double v, double gf0, double tol) {
    return gf0 - tol <= v + kToleranceSlack && gf0 + tol >= v - kToleranceSlack;
}

int32_t ClampScanCount(int32_t n) {
    if (n < kMonitorMinScans) return kMonitorMinScans;
    if (n > kMonitorMaxScans) return kMonitorMaxScans;
    return n;
}

void ComputeMonitorStats(const double* history, int32_t n, double gf0, double tol, double* window,
                         MonitorStats* stats) {
    n = ClampScanCount(n);
    double minimum = kStartMinimum;
    double maximum = kStartMaximum;
    double sum = 0.0;
    int32_t good = 0;
    int32_t m = 0;
    for (int32_t i = kMonitorMaxScans - n; i < kMonitorMaxScans; ++i) {
        const double v = history[i];
        if (v < minimum) minimum = v;
        if (v > maximum) maximum = v;
        window[m++] = v;
        sum += v;
        if (GfWithinTolerance(v, gf0, tol)) ++good;
    }
    const double mean = sum / n;

    double ss = 0.0;
    for (int32_t i = 0; i < m; ++i)
        ss += (window[i] - mean) * (window[i] - mean);
    // One value has no spread; 0/0 would put NaN into the display.
    const double sd = n > 1 ? std::sqrt(ss / (n - 1)) : 0.0;

    stats->n = n;
    stats->mean = mean;
    stats->stdDev = sd;
    stats->minimum = minimum;
    stats->maximum = maximum;
    stats->good = good;
    stats->badPercent = good > 0 ? 100.0 * (n - good) / n : kAllBadPercent;
    stats->axisLow = minimum - kAxisMargin < kAxisFloor ? kAxisFloor : minimum - kAxisMargin;
    stats->axisHigh = maximum + kAxisMargin;
}
