// SPDX-License-Identifier: GPL-3.0-or-later
// The table image and the curve samples that go to the sensor.
#include <gtest/gtest.h>

#include "calib/calib_codec.h"

namespace {

TEST(TableImage, CellsBecomeTenthsTruncated) {
    double cells[kCalibRows][kCalibColumns];
    for (auto& r : cells)
        r[0] = r[1] = -1.0;
    cells[0][0] = 0.0;
    cells[0][1] = 0.0;
    cells[2][0] = 12.34;
    cells[2][1] = 250.0;
    cells[3][0] = 12.39;
    cells[3][1] = -0.05;
    cells[49][0] = 2000.0;
    cells[49][1] = 3276.7;
    int16_t image[kCalibImageWords];
    EncodeTableImage(cells, image);
    EXPECT_EQ(image[4], 123);
    EXPECT_EQ(image[5], 2500);
    EXPECT_EQ(image[6], 123);
    EXPECT_EQ(image[7], 0); // truncated toward zero
    EXPECT_EQ(image[2], -10);
    EXPECT_EQ(image[3], -10);
    EXPECT_EQ(image[98], 20000);
    EXPECT_EQ(image[99], 32767);
}

TEST(TableImage, WordsBecomeSignedCellsAndSurviveARoundTrip) {
    int16_t image[kCalibImageWords];
    for (int i = 0; i < kCalibImageWords; ++i)
        image[i] = static_cast<int16_t>(i * 199 - 10);
    image[0] = -10;
    image[1] = 15;
    double cells[kCalibRows][kCalibColumns];
    DecodeTableImage(image, cells);
    EXPECT_DOUBLE_EQ(cells[0][0], -1.0);
    EXPECT_DOUBLE_EQ(cells[0][1], 1.5);
    EXPECT_DOUBLE_EQ(cells[1][1], 58.7);
    int16_t again[kCalibImageWords];
    EncodeTableImage(cells, again);
    for (int i = 0; i < kCalibImageWords; ++i)
        EXPECT_EQ(again[i], image[i]) << i;
}

TEST(CurveSamples, FineBelow200AndCoarseAbove) {
    static uint16_t curve[kCurveEntries];
    for (int i = 0; i < kCurveEntries; ++i)
        curve[i] = static_cast<uint16_t>(i);
    uint16_t samples[kCurveSampleWords];
    FillCurveSamples(curve, samples);
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[1], 4);
    EXPECT_EQ(samples[499], 1996);
    EXPECT_EQ(samples[500], 2000);
    EXPECT_EQ(samples[501], 2036);
    EXPECT_EQ(samples[1000], 20000);
}

} // namespace
