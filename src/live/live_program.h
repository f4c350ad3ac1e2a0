// What the live data ask of the program around them: the busy state while GO
// or PROFILE runs. The program installs the reaction at start; without it
// nothing happens.
#pragma once

extern void (*LiveBusyReaction)(int on);
void LiveSetBusy(int on);
