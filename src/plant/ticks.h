// SPDX-License-Identifier: GPL-3.0-or-later
// A short periodic call from the event processing the program does anyway (its
// waits and its idle loop): it keeps the broker's connection served between frames.
#pragma once

// Calls fn every periodMs while event processing runs; a second start changes fn.
void StartPlantTicks(void (*fn)(), int periodMs);
void StopPlantTicks();
