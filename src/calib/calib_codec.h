// SPDX-License-Identifier: GPL-3.0-or-later
// Encodings of the calibration data that travel to and from the sensor.
#pragma once

#include <cstdint>

#include "calib/bestfit.h"
#include "link/frame.h"

constexpr int kFineSamples = 500;  // samples 0 to 499 every 0.4 of GF RAW
constexpr int kFineStride = 4;     // curve entries per fine sample
constexpr int kCoarseStart = 2000; // curve entry of sample 500 (GF RAW 200.0)
constexpr int kCoarseStride = 36;  // curve entries per coarse sample (3.6 of GF RAW)

static_assert(kCalibImageWords == kCalibRows * kCalibColumns, "one image word per table cell");
static_assert(kCoarseStart + kCoarseStride * (kCurveSampleWords - 1 - kFineSamples) == kCurveEntries - 1,
              "the last sample is the last curve entry");

// Table cells (cells[r][c] is row r+1, column c+1) to the 100-word image:
// word 2r is column 1, word 2r+1 column 2, each cell x 10 truncated toward
// zero and kept as a signed 16-bit word (-1.0 becomes -10).
void EncodeTableImage(const double cells[kCalibRows][kCalibColumns], int16_t image[kCalibImageWords]);

// The sensor's table stores hold signed words of tenths: -3276.8 to 3276.7.
constexpr double kStoreCellMin = -3276.8;
constexpr double kStoreCellMax = 3276.7;
// 1 when a cell, x 10 and truncated toward zero, fits a signed 16-bit word.
int StoreHoldsCell(double value);
// The first cell (row and column counted from 1) that the store cannot hold; 0 when every cell fits.
int FindCellBeyondStore(const double cells[kCalibRows][kCalibColumns], int* row, int* column);

// A calibration file holds each cell as a number of at most 64 characters,
// written with one decimal at least: a finite cell within -1e61 and 1e61.
constexpr double kFileCellLimit = 1e61;
int FileHoldsCell(double value);

// The image back to cells: each word taken as signed and divided by 10.
void DecodeTableImage(const int16_t image[kCalibImageWords], double cells[kCalibRows][kCalibColumns]);

// The 1001 samples of the curve that the sensor stores.
void FillCurveSamples(const uint16_t curve[kCurveEntries], uint16_t samples[kCurveSampleWords]);
