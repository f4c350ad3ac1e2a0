// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window MONITORP: the sensor streams a data frame for every
// evaluated part; the window shows the GF trend of the last n parts with its
// mean, standard deviation and share of bad parts.
#pragma once

// Switches the stream on and shows every streamed frame until RunFlag is no
// longer 1. The caller switches the stream off.
void RunMonitor();

// Statistics, colours and trend chart over the last n values of GfHistory,
// judged against teach row 1 (vector 0).
void UpdateMonitor();

// Clears GfHistory, the trend chart and the displays.
void ResetMonitor();
