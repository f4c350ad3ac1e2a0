// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of the program.
#pragma once

constexpr const char* kResourceFile = "Korvex2RefV48.uir";
constexpr const char* kProgramTitle = "KORVEX-2DEV-Rerer V4.8";
constexpr int kExitFailure = -1;
constexpr const char* kInstanceLockFile = "Korvex2RefV48.lock"; // in the data folder
constexpr int kInstanceMessageBytes = 200;

// Nothing is shown when the program cannot start: one line on stderr says why.
void StartFailure(const char* why);

// One program per data folder drives the sensor: a second start is told, says so on
// stderr and returns 0; 1 when this start goes on.
int TakeInstanceLock();

// Registers the callback and panel tables and loads the fourteen panels in their
// order (MAINP first, then its children, then the top-level windows).
// Returns 0, or -1 at the first panel that cannot be loaded, with its reason on stderr.
int LoadAllPanels(const char* resourceFile);
// The same in two steps: the main window with the panels it shows at start,
// then the others (a window can be drawn in between).
int LoadStartPanels(const char* resourceFile);
int LoadOtherPanels(const char* resourceFile);

// The windows of the start: the main window with the parameter and data panels
// is drawn before the panels it does not show are built. 0, or -1 as LoadAllPanels.
int ShowStartWindows(const char* resourceFile);

// Title of the main window and the places of the child panels.
void PlacePanels();
void PlaceOtherPanels(); // those of LoadOtherPanels

// Start-up state, paths, brand, the panels' parameters into the models,
// connection settings and one connection attempt.
void InitApplication();

// After the event loop: closes an open TCP connection, then discards the server
// combo box and the main window with its child panels.
void ShutdownApplication();

// The whole program: returns 0 after a normal end, -1 when the platform or a panel fails.
int KorvexMain(int argc, char** argv);
