// SPDX-License-Identifier: GPL-3.0-or-later
// What the monitor and the recorder ask of the program around them: the busy
// state while they run, the recorder panel in the left-hand place, the main
// window back when the monitor window closes, and the status line. The program
// installs the reactions at start; without them nothing happens.
#pragma once

extern void (*MonrecBusyReaction)(int on);
extern void (*MonrecShowPanelReaction)(int n, int restore);
extern void (*MonrecReturnReaction)();
extern void (*MonrecStatusReaction)(const char* text);
extern void (*MonrecEventReaction)(const char* text); // a line of the event log
extern void (*MonrecStatusUnloggedReaction)(const char* text); // a repeated note of a state already logged

void MonrecSetBusy(int on);
void MonrecShowChildPanel(int n, int restore);
void MonrecReturnToMainWindow();
void MonrecShowStatusLine(const char* text); // ShowFmt(MonrecShowStatusLine, ...) formats first
void MonrecLogEvent(const char* text);       // into the event log, not the status line
void MonrecShowStatusLineUnlogged(const char* text);
