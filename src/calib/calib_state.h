// SPDX-License-Identifier: GPL-3.0-or-later
// State of the calibration that other parts of the program look at.
#pragma once

#include <cstdint>

// 1 while the sensor runs with the parameters of the calibration against
// another system; ended by every change of the left-hand panel.
extern uint16_t OtherSystemMode;

// 1 from the CALIBRATE button until the operator leaves the calibration panels:
// SavedCalibParams then hold the operator's words and are not taken again.
extern uint16_t CalibParamsHeld;

// Writes back the parameters saved when the calibration started.
void RestoreSavedCalibParams();

// What a calibration asks of the program around it: the busy state, the
// left-hand panel, the parameter panels read into the parameter set or shown
// from it, and the status line. The program installs them at start; without
// them nothing happens.
extern void (*CalibBusyReaction)(int on);
extern void (*CalibShowPanelReaction)(int n, int restore);
extern void (*CalibReadPanelsReaction)();
extern void (*CalibShowPanelsReaction)();
extern void (*CalibStatusReaction)(const char* text);
void CalibSetBusy(int on);
void CalibShowChildPanel(int n, int restore);
void CalibReadParameterPanels();
void CalibShowParameterPanels();
void CalibShowStatusLine(const char* text); // ShowFmt(CalibShowStatusLine, ...) formats first
