// SPDX-License-Identifier: GPL-3.0-or-later
#include "calib/bestfit.h"

#include "link/frame.h"

#include <initializer_list>

namespace {

constexpr double kDisabledCell = -1.0; // a cell that is not used
constexpr double kGfRawMin = CalibKorvexMin;      // smallest GF RAW of the table
constexpr double kGfRawMax = CalibKorvexMax;   // largest GF RAW of the table
constexpr double kGfMin = CalibOtherMin;         // smallest GF of the other system
constexpr double kGfMax = CalibOtherMax;      // largest GF a curve word holds (65535 tenths)
constexpr double kTenthsPerUnit = 10.0;
constexpr int16_t kUnmarked = -1;
constexpr int kFirstRow = 0;
constexpr int kLastRow = kCalibRows - 1;
constexpr int32_t kLastEntry = kCurveEntries - 1;

// Working marks, index = GF RAW in tenths. Kept program-wide so that the
// calculation allocates nothing. Ymark is wider than a curve word so that a
// GF up to 6553.5 keeps its value (a signed 16-bit mark wraps above 3276.7).
int16_t Xmark[kCurveEntries];
int32_t Ymark[kCurveEntries];

BestFitResult Fault(int32_t fault, int32_t row, int32_t column) {
    return BestFitResult{fault, row, column};
}

} // namespace

uint16_t BestFitCurve[kCurveEntries];
uint16_t CalibDataValid = 0;

BestFitResult BuildBestFitCurve(const double cells[kCalibRows][kCalibColumns],
                                uint16_t curve[kCurveEntries]) {
    for (int i = 0; i < kCurveEntries; ++i) {
        Xmark[i] = kUnmarked;
        Ymark[i] = kUnmarked;
    }

    // The anchors GF = 0.0 and GF = 2000.0 must be set, column 1 first.
    for (int c = 0; c < kCalibColumns; ++c)
        for (int r : {kFirstRow, kLastRow})
            if (cells[r][c] == kDisabledCell) return Fault(kFitAnchorUnset, r + 1, c + 1);

    for (int r = 0; r < kCalibRows; ++r) {
        double c1 = cells[r][0];
        double c2 = cells[r][1];
        if ((c1 == kDisabledCell && c2 > kDisabledCell) || (c1 > kDisabledCell && c2 == kDisabledCell))
            return Fault(kFitHalfDisabled, r + 1, 0);
        if (c1 == kDisabledCell) continue;
        // Every mark must lie within the curve, else the interpolation writes past it.
        if (!(c1 >= kGfRawMin && c1 <= kGfRawMax)) return Fault(kFitOutOfRange, r + 1, 1);
        // The curve word holds 0 to 65535 tenths; a negative, larger or non-finite GF would wrap.
        if (!(c2 >= kGfMin && c2 <= kGfMax)) return Fault(kFitValueOutOfRange, r + 1, 0);
        int32_t k = static_cast<int32_t>(c1 * kTenthsPerUnit);
        Xmark[k] = static_cast<int16_t>(k);
        Ymark[k] = WordFromDouble(c2 * kTenthsPerUnit);
    }
    // The first segment starts at entry 0; without a mark there it would start before the curve.
    if (Xmark[0] == kUnmarked) return Fault(kFitNoZeroAnchor, kFirstRow + 1, 1);
    // The last segment must end at entry 20000, else the entries above the last
    // mark would keep an earlier curve (or zeros) and be sent as calibrated.
    if (Xmark[kLastEntry] == kUnmarked) return Fault(kFitNoTopAnchor, kLastRow + 1, 1);

    int32_t last = 0;
    for (int32_t k = 1; k < kCurveEntries; ++k) {
        if (Xmark[k] == kUnmarked) continue;
        double x0 = Xmark[last];
        double y0 = Ymark[last];
        double x1 = Xmark[k];
        double y1 = Ymark[k];
        double slope = (y1 - y0) / (x1 - x0);
        int32_t start = Xmark[last];
        int32_t span = Xmark[k] - Xmark[last];
        for (int32_t j = 0; j <= span; ++j)
            curve[start + j] = WordFromDouble(j * slope + y0);
        last = k;
    }
    return Fault(kFitOk, 0, 0);
}
