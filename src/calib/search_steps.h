// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of the power search: a halving search for the transmitter
// power at which the larger channel lies near the target level.
#pragma once

#include <cstdint>

constexpr int32_t kSearchPasses = 10;
constexpr uint16_t kSearchStartPower = 512;
constexpr int32_t kSearchStartStep = 512; // the first change is half of it
constexpr uint16_t kSearchPowerCap = 1000;
constexpr uint16_t kSearchTargetLevel = 3750; // above it the power goes down
constexpr uint16_t kAcceptLevelAbove = 2500;  // the last level must lie above this
constexpr uint16_t kAcceptLevelBelow = 3900;  // and below this

struct PowerSearchState {
    uint16_t power; // the power the next pass writes
    int32_t step;
};

// Start power and step of a new search.
void PowerSearchBegin(PowerSearchState* s);

// After a pass measured level m: power down or up by half the step (capped),
// then the step halves. The last pass changes the power by 0.
void PowerSearchAdvance(PowerSearchState* s, uint16_t m);

// The level a pass looks at: the larger of CH_REF and CH_DIR.
uint16_t SearchLevel(uint16_t chRef, uint16_t chDir);

// 1 when the level of the last pass lets the final measurement run.
uint16_t SearchLevelAccepted(uint16_t m);
