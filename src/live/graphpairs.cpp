// SPDX-License-Identifier: GPL-3.0-or-later
// Segment pairs of the graph panel: each sample draws the line from the previous one.
#include "live/graphpanel.h"

uint16_t GraphSampleCounter = 0;
GraphSegmentPairs GraphPairs = {};

void GraphSignalValues(const MeasuredFrame& m, double* values) {
    values[0] = m.chRef;
    values[1] = m.chDir;
    values[2] = m.chDif;
    values[3] = m.norm;
    values[4] = m.intensity;
    values[5] = m.gf;
    values[6] = m.temp;
}

void ResetGraphPairs(const MeasuredFrame& m, GraphSegmentPairs* pairs) {
    pairs->xPrevious = 0;
    pairs->xCurrent = 0;
    GraphSignalValues(m, pairs->current);
    for (int s = 0; s < kGraphSignals; ++s)
        pairs->previous[s] = pairs->current[s];
}

void AdvanceGraphPairs(uint16_t x, const MeasuredFrame& m, GraphSegmentPairs* pairs) {
    pairs->xPrevious = pairs->xCurrent;
    pairs->xCurrent = x;
    for (int s = 0; s < kGraphSignals; ++s)
        pairs->previous[s] = pairs->current[s];
    GraphSignalValues(m, pairs->current);
    if (x == 0) {
        // Also after the counter wrapped: no line back across the whole graph.
        pairs->xPrevious = x;
        for (int s = 0; s < kGraphSignals; ++s)
            pairs->previous[s] = pairs->current[s];
    }
}
