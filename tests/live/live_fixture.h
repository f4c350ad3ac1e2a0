// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the live-value tests: panels loaded offscreen, the live
// state back at its start values, and readers for what a chart shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Every test starts from the program's start state: no frame received, fixed
// axes, empty charts, SOURCE as given, an empty teach table, No.: 0.
class LivePanels : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// The chart buffers hold frames that came, all 100 of them (as after a long GO),
// whatever values the test wrote into them.
void BufferedFramesCame();
// Puts SOURCE to a value as code does (no event).
void SetSource(int source);
// Decodes an answer whose data words 2..12 are the given eleven words.
void DecodeWords(const uint16_t* dataWords);
// The values trace (0-based) of a DATAP strip chart holds, oldest first.
std::vector<double> TraceValues(int chartCtrl, int trace);
// The Y range a chart shows.
void ChartYRange(int panel, int chartCtrl, double* yMin, double* yMax);
