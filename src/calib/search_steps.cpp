// SPDX-License-Identifier: GPL-3.0-or-later
#include "calib/search_steps.h"

void PowerSearchBegin(PowerSearchState* s) {
    s->power = kSearchStartPower;
    s->step = kSearchStartStep;
}

void PowerSearchAdvance(PowerSearchState* s, uint16_t m) {
    int32_t power = s->power;
    if (m > kSearchTargetLevel)
        power -= s->step / 2;
    else
        power += s->step / 2;
    if (power > kSearchPowerCap) power = kSearchPowerCap;
    // The changes add up to 511 below the start, so the power never drops under 1.
    s->power = static_cast<uint16_t>(power);
    s->step /= 2;
}

uint16_t SearchLevel(uint16_t chRef, uint16_t chDir) {
    return chRef > chDir ? chRef : chDir;
}

uint16_t SearchLevelAccepted(uint16_t m) {
    return (m > kAcceptLevelAbove && m < kAcceptLevelBelow) ? 1 : 0;
}
