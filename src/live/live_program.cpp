// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/live_program.h"

void (*LiveBusyReaction)(int on) = nullptr;
void (*LiveTeachTableReaction)() = nullptr;

void LiveSetBusy(int on) {
    if (LiveBusyReaction != nullptr) LiveBusyReaction(on);
}

void LiveTeachTableChanged() {
    if (LiveTeachTableReaction != nullptr) LiveTeachTableReaction();
}
