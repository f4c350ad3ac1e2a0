// SPDX-License-Identifier: GPL-3.0-or-later
// Unpacking of the profile blocks and the chart's limits.
#include "live/profile.h"

namespace {
constexpr int kFirstPointWord = 2;  // words 0 and 1 carry the mark and the command
constexpr int kPointsPerBlock = 16; // blocks 0..8
constexpr int kLastBlock = kProfileBlocks - 1;
constexpr int kLastBlockPoints = kProfilePoints - kLastBlock * kPointsPerBlock; // 6
constexpr int kMaxWord = 8; // words of the last block after its points
constexpr int kMinWord = 9;
constexpr int kLengthWord = 10;
constexpr double kTenths = 10.0;

constexpr double kZoomMargin = 3.0; // GF units above the maximum and below the minimum
constexpr double kZoomFloor = 0.0;
constexpr int kZoomExtraPoints = 2; // points per screen beyond the profile's length
constexpr double kFixedYMin = 0.0;
constexpr double kFixedYMax = 200.0;
constexpr int kFixedPointsPerScreen = kProfilePoints + 1;
} // namespace

double ProfileBuffer[kProfilePoints] = {};
uint16_t ProfileMaxWord = 0;
uint16_t ProfileMinWord = 0;
uint16_t ProfileLength = 0;
uint16_t ProfileAutoZoom = 0;

void StoreProfileBlock(int block, const uint16_t* answerWords) {
    if (block < 0 || block > kLastBlock) return;
    const int first = block * kPointsPerBlock;
    const int count = block == kLastBlock ? kLastBlockPoints : kPointsPerBlock;
    for (int j = 0; j < count; ++j)
        ProfileBuffer[first + j] = static_cast<double>(answerWords[kFirstPointWord + j]) / kTenths;
    if (block != kLastBlock) return;

    ProfileMaxWord = answerWords[kMaxWord];
    ProfileMinWord = answerWords[kMinWord];
    // The buffer holds 150 points; a longer length would draw from beyond its end.
    const uint16_t length = answerWords[kLengthWord];
    ProfileLength = length > kProfilePoints ? static_cast<uint16_t>(kProfilePoints) : length;
}

void ProfileViewLimits(uint16_t autoZoom, uint16_t maxWord, uint16_t minWord, uint16_t length,
                       ProfileView* view) {
    if (autoZoom != 1) {
        view->yMin = kFixedYMin;
        view->yMax = kFixedYMax;
        view->pointsPerScreen = kFixedPointsPerScreen;
        view->points = kProfilePoints;
        return;
    }
    double lower = minWord / kTenths - kZoomMargin;
    if (lower < kZoomFloor) lower = kZoomFloor;
    double upper = maxWord / kTenths + kZoomMargin;
    if (upper < lower) {
        const double t = lower;
        lower = upper;
        upper = t;
    }
    const int points = length > kProfilePoints ? kProfilePoints : length;
    view->yMin = lower;
    view->yMax = upper;
    view->pointsPerScreen = points + kZoomExtraPoints;
    view->points = points;
}
