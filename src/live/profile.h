// SPDX-License-Identifier: GPL-3.0-or-later
// The profile of the last piece: read from the sensor in ten blocks (command 9)
// and drawn in the profile chart of DATAP.
#pragma once

#include <cstdint>

constexpr int kProfilePoints = 150; // 9 blocks of 16 points and one of 6
constexpr int kProfileBlocks = 10;

// Points in GF units (answer word / 10), zero at start, overwritten block by
// block by each readout and never cleared.
extern double ProfileBuffer[kProfilePoints];
extern uint16_t ProfileMaxWord; // largest profile value in tenths, as the sensor reports it
extern uint16_t ProfileMinWord; // smallest profile value in tenths
extern uint16_t ProfileLength;  // valid points at the start of ProfileBuffer; a larger report is kept at 150
// 1: both axes of the profile chart follow the profile; 0 (start): fixed axes.
extern uint16_t ProfileAutoZoom;
extern double ProfileReadTime; // Timer() when the last readout's blocks were read, -1.0 before one

// Takes block b (0..9) of a profile answer (18 words) into ProfileBuffer and,
// for the last block, the maximum, minimum and length. Other b: nothing.
void StoreProfileBlock(int block, const uint16_t* answerWords);

struct ProfileView {
    double yMin;
    double yMax;
    int pointsPerScreen;
    int points; // how many points of ProfileBuffer are plotted, from element 0
};

// The axis and the points the chart shows for the zoom setting and the extra words.
void ProfileViewLimits(uint16_t autoZoom, uint16_t maxWord, uint16_t minWord, uint16_t length,
                       ProfileView* view);

// Reads the profile of the last piece and then one data frame; every block and the
// frame get their own time-out. Called by PROFILE between SetBusy(1) and SetBusy(0).
void ReadProfile();

// Draws the profile with the current zoom setting and writes PP.
void PlotProfile();
