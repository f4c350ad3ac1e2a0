// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/teachband.h"

#include <cmath>
#include <limits>

#include "live/source.h"

namespace {
constexpr int32_t kNormTop = 1000; // NORM is a per-mille value
constexpr int32_t kIntTop = 4095;  // INT comes from 12-bit channels
constexpr int32_t kBandBottom = 0;
constexpr double kGfBottom = 0.0;

// Truncates toward zero; values beyond 32 bits (or not a number) are pinned
// instead of being converted with undefined result.
int32_t TruncToInt(double x) {
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (x <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

int32_t CapAbove(int32_t v, int32_t top) {
    return v > top ? top : v;
}
int32_t RaiseBelow(int32_t v, int32_t bottom) {
    return v < bottom ? bottom : v;
}
} // namespace

TeachBandLimits TeachBand = {};

void ComputeTeachBand(int source, const double* cells, TeachBandLimits* band) {
    *band = TeachBandLimits{};
    const double c1 = cells[0], c2 = cells[1], c3 = cells[2], c4 = cells[3];
    switch (source) {
    case kSourceNorm:
        band->normUpper = CapAbove(TruncToInt(c1 + c2), kNormTop);
        band->normLower = RaiseBelow(TruncToInt(c1 - c2), kBandBottom);
        break;
    case kSourceInt:
        band->intUpper = CapAbove(TruncToInt(c3 + c4), kIntTop);
        band->intLower = RaiseBelow(TruncToInt(c3 - c4), kBandBottom);
        break;
    case kSourceGf:
        // Columns 1 and 2 also under EVALMODE 0, where they hold NORM and N TOL.
        band->gfUpper = c1 + c2;
        band->gfLower = c1 - c2 < kGfBottom ? kGfBottom : c1 - c2;
        break;
    default: // RAW has no band
        break;
    }
}
