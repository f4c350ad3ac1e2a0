// SPDX-License-Identifier: GPL-3.0-or-later
#include "calib/calib_state.h"

void (*CalibBusyReaction)(int on) = nullptr;
void (*CalibShowPanelReaction)(int n, int restore) = nullptr;
void (*CalibReadPanelsReaction)() = nullptr;
void (*CalibShowPanelsReaction)() = nullptr;
void (*CalibStatusReaction)(const char* text) = nullptr;

void CalibSetBusy(int on) {
    if (CalibBusyReaction != nullptr) CalibBusyReaction(on);
}

void CalibShowChildPanel(int n, int restore) {
    if (CalibShowPanelReaction != nullptr) CalibShowPanelReaction(n, restore);
}

void CalibReadParameterPanels() {
    if (CalibReadPanelsReaction != nullptr) CalibReadPanelsReaction();
}

void CalibShowParameterPanels() {
    if (CalibShowPanelsReaction != nullptr) CalibShowPanelsReaction();
}

void CalibShowStatusLine(const char* text) {
    if (CalibStatusReaction != nullptr) CalibStatusReaction(text);
}
