// SPDX-License-Identifier: GPL-3.0-or-later
// The gloss-factor correction curve built from the calibration table.
#pragma once

#include <cstdint>

constexpr int kCalibRows = 50;       // rows of the calibration table
constexpr int kCalibColumns = 2;     // KORVEX GF RAW, GF of the other system
constexpr int kCurveEntries = 20001; // one entry per 0.1 of GF RAW, 0.0 to 2000.0

// What a cell of each column may hold; -1 marks a row not used.
constexpr double CalibKorvexMin = 0.0; // GF RAW of this sensor
constexpr double CalibKorvexMax = 2000.0;
constexpr double CalibOtherMin = 0.0;    // GF of the other system
constexpr double CalibOtherMax = 6553.5; // the largest GF a curve word holds (65535 tenths)
constexpr double CalibCellUnused = -1.0;

// Entry i: the calibrated GF x 10 for a GF RAW of i/10. Rebuilt by every
// successful calculation; a failed one leaves it as it was.
extern uint16_t BestFitCurve[kCurveEntries];

// 1 after a successful calculation; the condition for sending the curve.
extern uint16_t CalibDataValid;

// What the validation of a table found.
enum BestFitFault : int32_t {
    kFitOk = 0,
    kFitAnchorUnset = 1,     // row 1 or row 50 holds -1.0 in the cell named
    kFitHalfDisabled = 2,    // the row named has exactly one cell at -1.0
    kFitOutOfRange = 3,      // a column-1 cell lies outside 0.0 to 2000.0 and is not -1.0
    kFitNoZeroAnchor = 4,    // no row marks GF RAW 0.0, so the first segment has no start
    kFitNoTopAnchor = 5,     // no row marks GF RAW 2000.0, so the curve would not be rebuilt to its end
    kFitValueOutOfRange = 6, // a row in use holds in column 2 no number within 0.0 to 6553.5
};

struct BestFitResult {
    int32_t fault;  // BestFitFault
    int32_t row;    // 1 to 50 of the offending cell or row, 0 when none
    int32_t column; // 1 or 2 of the offending cell, 0 for a whole row or none
};

// Validates the table (cells[r][c] is row r+1, column c+1) and, when it is
// sound, rebuilds curve by piecewise-linear interpolation between the marked
// rows. A sound table marks GF RAW 0.0 and 2000.0, so every entry is rebuilt.
// On a fault curve is not touched.
BestFitResult BuildBestFitCurve(const double cells[kCalibRows][kCalibColumns], uint16_t curve[kCurveEntries]);

// Reads the table of CALIBP2, validates it, rebuilds BestFitCurve, redraws
// the graph of CALIBP3 and sets CalibDataValid. Faults are shown to the operator.
void CalculateBestFit();
