// SPDX-License-Identifier: GPL-3.0-or-later
// The teach band: taught value plus and minus tolerance, per SOURCE.
#include <gtest/gtest.h>

#include "live/source.h"
#include "live/teachband.h"

namespace {

struct BandCase {
    const char* what;
    int source;
    double cells[4];
    TeachBandLimits band;
};

const BandCase kCases[] = {
    {"NORM upper capped at 1000", kSourceNorm, {990, 25, 7, 7}, {1000, 965, 0, 0, 0.0, 0.0}},
    {"NORM lower truncated then raised to 0", kSourceNorm, {10.7, 25, 0, 0}, {35, 0, 0, 0, 0.0, 0.0}},
    {"NORM truncates toward zero", kSourceNorm, {500.9, 20.5, 0, 0}, {521, 480, 0, 0, 0.0, 0.0}},
    {"NORM exactly 1000 stays", kSourceNorm, {975, 25, 0, 0}, {1000, 950, 0, 0, 0.0, 0.0}},
    {"NORM upper only capped above, lower only raised",
     kSourceNorm,
     {-50, 0, 0, 0},
     {-50, 0, 0, 0, 0.0, 0.0}},
    {"NORM huge cell pinned, not undefined",
     kSourceNorm,
     {1e12, 1, 0, 0},
     {1000, 2147483647, 0, 0, 0.0, 0.0}},
    {"INT from columns 3 and 4, capped at 4095",
     kSourceInt,
     {900, 900, 4000, 100},
     {0, 0, 4095, 3900, 0.0, 0.0}},
    {"INT lower raised to 0", kSourceInt, {0, 0, 50.5, 100}, {0, 0, 150, 0, 0.0, 0.0}},
    {"INT 4095 itself stays", kSourceInt, {0, 0, 4000.9, 95}, {0, 0, 4095, 3905, 0.0, 0.0}},
    {"GF doubles, lower raised to 0.0", kSourceGf, {1.5, 2.0, 9, 9}, {0, 0, 0, 0, 3.5, 0.0}},
    {"GF keeps fractions, no upper cap", kSourceGf, {1999.5, 2.25, 0, 0}, {0, 0, 0, 0, 2001.75, 1997.25}},
    {"GF under EVALMODE 0 reads NORM and N TOL", kSourceGf, {612, 25, 1500, 100}, {0, 0, 0, 0, 637.0, 587.0}},
    {"RAW has no band", kSourceRaw, {612, 25, 1500, 100}, {0, 0, 0, 0, 0.0, 0.0}},
    {"unknown SOURCE has no band", 7, {612, 25, 1500, 100}, {0, 0, 0, 0, 0.0, 0.0}},
};

TEST(ComputeTeachBand, Table) {
    for (const BandCase& c : kCases) {
        TeachBandLimits b = {111, 222, 333, 444, 5.5, 6.6}; // last frame's band must not survive
        ComputeTeachBand(c.source, c.cells, &b);
        EXPECT_EQ(b.normUpper, c.band.normUpper) << c.what;
        EXPECT_EQ(b.normLower, c.band.normLower) << c.what;
        EXPECT_EQ(b.intUpper, c.band.intUpper) << c.what;
        EXPECT_EQ(b.intLower, c.band.intLower) << c.what;
        EXPECT_DOUBLE_EQ(b.gfUpper, c.band.gfUpper) << c.what;
        EXPECT_DOUBLE_EQ(b.gfLower, c.band.gfLower) << c.what;
    }
}

} // namespace
