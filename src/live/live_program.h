// SPDX-License-Identifier: GPL-3.0-or-later
// What the live data ask of the program around them: the busy state while GO
// or PROFILE runs, and the marks of teach cells that TEACH DATA TO or RESET
// TABLE changed. The program installs the reactions at start; without them
// nothing happens.
#pragma once

extern void (*LiveBusyReaction)(int on);
extern void (*LiveTeachTableReaction)();
void LiveSetBusy(int on);
void LiveTeachTableChanged();
