// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/zoom.h"

#include "live/source.h"

namespace {
// Start values of the scan: above any channel level seen in practice, and the floor.
constexpr double kScanSmallestStart = 10000.0;
constexpr double kScanLargestStart = 0.0;
constexpr double kAxisFloor = 0.0;

constexpr SignalScale kNormScale = {1000.0, 15.0}; // per mille
constexpr SignalScale kIntScale = {4096.0, 25.0};  // counts
constexpr SignalScale kGfScale = {200.0, 3.0};     // gloss factor
constexpr SignalScale kRawScale = {4096.0, 25.0};  // counts
} // namespace

int GetSignalScale(int source, SignalScale* scale) {
    switch (source) {
    case kSourceNorm:
        *scale = kNormScale;
        return 1;
    case kSourceInt:
        *scale = kIntScale;
        return 1;
    case kSourceGf:
        *scale = kGfScale;
        return 1;
    case kSourceRaw:
        *scale = kRawScale;
        return 1;
    default:
        return 0;
    }
}

void SignalYRange(const double* buffer, int n, const SignalScale* scale, uint16_t autoZoom, double* yMin,
                  double* yMax) {
    if (autoZoom != 1) {
        *yMin = kAxisFloor;
        *yMax = scale->fixedMax;
        return;
    }
    double smallest = kScanSmallestStart;
    double largest = kScanLargestStart;
    for (int i = 0; i < n; ++i) {
        if (buffer[i] < smallest) smallest = buffer[i];
        if (buffer[i] > largest) largest = buffer[i];
    }
    *yMin = smallest - scale->zoomMargin;
    if (*yMin < kAxisFloor) *yMin = kAxisFloor;
    *yMax = largest + scale->zoomMargin;
}
