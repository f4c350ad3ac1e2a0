// SPDX-License-Identifier: GPL-3.0-or-later
// TEACH DATA TO and RESET TABLE on the teach-table panel TTP.
#pragma once

#include <cstdint>

#include "link/frame.h"
#include "live/dataframe.h"

constexpr uint16_t kTeachLastVector = TeachRows - 1; // rows 1..31 hold vectors 0..30

// The cells TEACH DATA TO writes into one row, in writing order.
struct TeachRowPlan {
    int count;
    int column[TeachColumns]; // 1..4
    double value[TeachColumns];
};

// evalMode 0: NORM, N TOL, INT, I TOL (100 with PMODE STAT, else 20).
// evalMode 1: GF, GF TOL and, with TRIGGER SELF or EXT3, PP TOL.
// Returns 0 and plans nothing for any other evalMode.
int PlanTeachRow(int evalMode, int pmode, int trigger, const MeasuredFrame& m, TeachRowPlan* plan);

// No.: after a teach: one further with auto-increment on, never past the last vector.
uint16_t NextTeachNo(uint16_t no, int autoIncrement);

// Copies the current measured values and default tolerances into the row chosen in No.:.
void TeachCurrentValues();

// Sets every cell of the teach table to 0.0 and No.: to 0.
void ResetTeachTable();
