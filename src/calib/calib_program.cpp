#include "calib/calib_state.h"

void (*CalibBusyReaction)(int on) = nullptr;
void (*CalibShowPanelReaction)(int n, int restore) = nullptr;

void CalibSetBusy(int on) {
    if (CalibBusyReaction != nullptr) CalibBusyReaction(on);
}

void CalibShowChildPanel(int n, int restore) {
    if (CalibShowPanelReaction != nullptr) CalibShowPanelReaction(n, restore);
}
