#include "calib/calib_codec.h"

namespace {
constexpr double kTenthsPerUnit = 10.0;
} // namespace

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
