// SPDX-License-Identifier: GPL-3.0-or-later
// The Y range of a signal chart: fixed, or zoomed to everything its buffer holds.
#pragma once

#include <cstdint>

struct SignalScale {
    double fixedMax;   // top of the fixed range; the bottom is 0
    double zoomMargin; // added above the largest and below the smallest element
};

// 1 and the scale for a charted SOURCE (NORM, INT, GF, RAW), else 0.
int GetSignalScale(int source, SignalScale* scale);

// autoZoom 0: 0..fixedMax. autoZoom 1: smallest - margin (not below 0) to
// largest + margin over all n elements, values and band limits alike.
void SignalYRange(const double* buffer, int n, const SignalScale* scale, uint16_t autoZoom, double* yMin,
                  double* yMax);
