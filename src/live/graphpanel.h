// SPDX-License-Identifier: GPL-3.0-or-later
// The graph panel GRAPHP: the course of the recorded values, one graph per
// signal, of which SIGNAL shows one.
#pragma once

#include <cstdint>

#include "live/dataframe.h"

constexpr int kGraphSignals = 7; // CH_REF, CH_DIR, CH_DIF, NORM, INT, GF, TEMP

// Previous and current sample of every signal, and their x positions.
struct GraphSegmentPairs {
    uint16_t xPrevious;
    uint16_t xCurrent;
    double previous[kGraphSignals];
    double current[kGraphSignals];
};

// x of the next sample; wraps from 65535 to 0 in a record of more samples.
extern uint16_t GraphSampleCounter;
extern GraphSegmentPairs GraphPairs;
// 1: the Y axes follow the record's values (at start); 0: each has its fixed range.
// A double click on a graph switches it.
extern uint16_t GraphYFollows;
// Timer() of the first and of the last sample since the last clear; -1.0 before one.
extern double GraphFirstSampleTime;
extern double GraphLastSampleTime;

// The seven signal values of a frame in SIGNAL order.
void GraphSignalValues(const MeasuredFrame& m, double* values);
// Both x at 0 and both values of each signal at the frame's value.
void ResetGraphPairs(const MeasuredFrame& m, GraphSegmentPairs* pairs);
// Moves the pairs on to the sample at x; the sample at x 0 (first after a clear
// or after the counter wrapped) becomes a single point.
void AdvanceGraphPairs(uint16_t x, const MeasuredFrame& m, GraphSegmentPairs* pairs);

// Called when a record starts or the record mode changes.
void ClearGraphPanel();
// Called by the record loops after each recorded sample; takes MeasuredValues.
void AppendGraphSample();
// Shows the graph of the signal chosen in SIGNAL (CH_REF for unknown values).
void SelectGraphSignal();
