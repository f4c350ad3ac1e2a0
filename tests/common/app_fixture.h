// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the test programs: the application object, the fourteen
// panels loaded offscreen from the built resource file, popups scripted.
// A program on the link core alone (no panels) has BinDir, EnsureApplication
// (Qt Core only) and the waits; the rest is for programs with the panels.
#pragma once

#include <functional>
#include <string>

// How long a test waits for an event it expects before it gives up: far more
// than the event takes on a loaded two-core machine.
constexpr double kGenerousDeadlineS = 20.0;

// Directory of the built program: KORVEX_BIN_DIR when set, else the folder of the
// test program itself (the build puts both in the same bin folder).
std::string BinDir();

// Creates the application once per test program.
void EnsureApplication();

// Loads all fourteen panels once per test program and places them as the
// program does; popups are scripted from then on. Returns false on failure.
bool EnsurePanelsLoaded();

// For a test that discards the panels as the program does at its end: the next
// EnsurePanelsLoaded loads them again, so later tests do not see dead handles.
void ForgetPanels();

// The handle of a loaded panel by its resource constant (MAINP ... MONITORP).
int PanelHandle(int panelRes);
// What the operator sees of a panel or a control.
int PanelVisible(int panel);
int CtrlDimmed(int panel, int ctrl);
std::string CtrlText(int panel, int ctrl);

// The live values as before the first frame: nothing is drawn grey for its age,
// so a test after one that showed frames sees the colours of a fresh start.
void ForgetLiveFrames();

// Waits the given seconds while processing events.
void PumpEvents(double seconds);

// Processes events until done() holds, at most deadlineS seconds; returns done().
bool PumpEventsUntil(const std::function<bool()>& done, double deadlineS = kGenerousDeadlineS);

// The colour a control paints over most of its face, as 0xRRGGBB: what the
// operator sees of its background, from a grab of its pixels.
int PaintedBackground(int panel, int ctrl);
