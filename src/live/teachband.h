// SPDX-License-Identifier: GPL-3.0-or-later
// The band around the charted value: the taught value of the row chosen in No.:
// plus and minus its tolerance, worked out anew for every frame.
#pragma once

#include <cstdint>

struct TeachBandLimits {
    int32_t normUpper;
    int32_t normLower;
    int32_t intUpper;
    int32_t intLower;
    double gfUpper;
    double gfLower;
};

extern TeachBandLimits TeachBand;

// cells: columns 1..4 of one teach-table row. Only the pair of the given SOURCE
// is filled; the others, and all six for RAW or an unknown SOURCE, are 0.
void ComputeTeachBand(int source, const double* cells, TeachBandLimits* band);
