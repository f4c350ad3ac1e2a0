// SPDX-License-Identifier: GPL-3.0-or-later
#include "monrec/monrec_program.h"

void (*MonrecBusyReaction)(int on) = nullptr;
void (*MonrecShowPanelReaction)(int n, int restore) = nullptr;
void (*MonrecReturnReaction)() = nullptr;
void (*MonrecStatusReaction)(const char* text) = nullptr;
void (*MonrecEventReaction)(const char* text) = nullptr;
void (*MonrecStatusUnloggedReaction)(const char* text) = nullptr;

void MonrecSetBusy(int on) {
    if (MonrecBusyReaction != nullptr) MonrecBusyReaction(on);
}

void MonrecShowChildPanel(int n, int restore) {
    if (MonrecShowPanelReaction != nullptr) MonrecShowPanelReaction(n, restore);
}

void MonrecReturnToMainWindow() {
    if (MonrecReturnReaction != nullptr) MonrecReturnReaction();
}

void MonrecShowStatusLine(const char* text) {
    if (MonrecStatusReaction != nullptr) MonrecStatusReaction(text);
}

void MonrecLogEvent(const char* text) {
    if (MonrecEventReaction != nullptr) MonrecEventReaction(text);
}

void MonrecShowStatusLineUnlogged(const char* text) {
    if (MonrecStatusUnloggedReaction != nullptr) MonrecStatusUnloggedReaction(text);
}
