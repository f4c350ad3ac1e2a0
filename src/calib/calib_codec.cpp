// SPDX-License-Identifier: GPL-3.0-or-later
#include "calib/calib_codec.h"

#include <cmath>

namespace {
constexpr double kTenthsPerUnit = 10.0;
constexpr double kSignedWordMin = -32768.0;
constexpr double kSignedWordMax = 32767.0;
} // namespace

int StoreHoldsCell(double value) {
    const double tenths = std::trunc(value * kTenthsPerUnit);
    return std::isfinite(tenths) && tenths >= kSignedWordMin && tenths <= kSignedWordMax ? 1 : 0;
}

int FindCellBeyondStore(const double cells[kCalibRows][kCalibColumns], int* row, int* column) {
    for (int r = 0; r < kCalibRows; ++r)
        for (int c = 0; c < kCalibColumns; ++c)
            if (!StoreHoldsCell(cells[r][c])) {
                *row = r + 1;
                *column = c + 1;
                return 1;
            }
    return 0;
}

int FileHoldsCell(double value) {
    // nan and inf are written as words the file reads back; CALCULATE refuses them.
    return !std::isfinite(value) || std::fabs(value) < kFileCellLimit ? 1 : 0;
}

void EncodeTableImage(const double cells[kCalibRows][kCalibColumns], int16_t image[kCalibImageWords]) {
    for (int r = 0; r < kCalibRows; ++r)
        for (int c = 0; c < kCalibColumns; ++c)
            image[kCalibColumns * r + c] = SignedWordFromDouble(cells[r][c] * kTenthsPerUnit);
}

void DecodeTableImage(const int16_t image[kCalibImageWords], double cells[kCalibRows][kCalibColumns]) {
    for (int r = 0; r < kCalibRows; ++r)
        for (int c = 0; c < kCalibColumns; ++c)
            cells[r][c] = image[kCalibColumns * r + c] / kTenthsPerUnit;
}

void FillCurveSamples(const uint16_t curve[kCurveEntries], uint16_t samples[kCurveSampleWords]) {
    for (int i = 0; i < kFineSamples; ++i)
        samples[i] = curve[kFineStride * i];
    for (int i = kFineSamples; i < kCurveSampleWords; ++i)
        samples[i] = curve[kCoarseStart + kCoarseStride * (i - kFineSamples)];
}
