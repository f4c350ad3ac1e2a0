// SPDX-License-Identifier: GPL-3.0-or-later
// Power-search calibration on reference 1 or 2, and the switch to the
// calibration against another system.
#pragma once

#include <cstdint>

#include "calib/calib_state.h"

// PMODE, AVERAGE, EVALMODE and TRIGGER as they were when CALIBRATE was pressed.
struct SavedParams {
    uint16_t pmode;
    uint16_t average;
    uint16_t evalMode;
    uint16_t trigger;
};
extern SavedParams SavedCalibParams;

// 1 when the final measurement of the current run has succeeded.
extern uint16_t CalibrationSucceeded;

// Searches the power at which the larger channel lies near the target level,
// then measures the calibration factors at that power. Outcome:
// CalibrationSucceeded, LinkOk and ParameterSet.
void RunPowerSearch();

// One long-averaged measurement at the power found; sets CalibrationSucceeded.
void MeasureCalibrationFactors();

int CBF_ButtonCalibrate(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonStartCalibRef1(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonStartCalibRef2(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonCalibToOtherSystem(int panel, int control, int event, int eventData1, int eventData2);
int CBF_SlideRefPower(int panel, int control, int event, int eventData1, int eventData2);
int CBF_CALIBP1(int panel, int control, int event, int eventData1, int eventData2);
int CBF_CALIBP2(int panel, int control, int event, int eventData1, int eventData2);
int CBF_CALIBP3(int panel, int control, int event, int eventData1, int eventData2);
