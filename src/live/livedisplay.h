// SPDX-License-Identifier: GPL-3.0-or-later
// The displays, the strip charts and the axis-scaling popup of the live values.
#pragma once

#include <cstdint>

// 1: the signal charts' Y axis follows the data; 0 (start): fixed range.
extern uint16_t SignalAutoZoom;

// Writes MeasuredValues to DATAP, the big displays and CALIBP2, works out the
// teach band of the selected SOURCE and appends to the chart buffers and GfHistory.
void ShowDataFrame();

// The live values' age: a frame older than kLiveStaleAfterS, or a link that is
// lost, draws the displays, bars and charts in grey until the next
// frame. ShowDataFrame notes each frame; the check runs on its own while the
// program waits, and at once when the link's state changes.
constexpr double kLiveStaleAfterS = 1.0;
extern double LastFrameTime;     // Timer() of the last frame shown, 0 before the first
extern uint32_t LiveFramesShown; // frames shown since the start, for figures
extern uint16_t LiveValuesStale;
void NoteLiveFrame();
void CheckLiveValuesAge();

// Redraws the chart of the selected SOURCE from its buffer.
void PlotSelectedSignal();

// Shows the DATAP displays and the chart that belong to the selected SOURCE.
// Called at start-up, by the SOURCE selector and after EVALMODE has set SOURCE.
void UpdateSourceView();

// Applies the four fields of SCALEAXISP to the best-fit graph of CALIBP3.
void ApplyAxisScaling();
