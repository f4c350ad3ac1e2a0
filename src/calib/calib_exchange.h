// SPDX-License-Identifier: GPL-3.0-or-later
// Calibration data between the PC and the sensor: the calibration factors,
// the calibration table in the sensor's two table stores, and the correction
// curve in the sensor's two EEPROM areas.
#pragma once

#include <cstdint>

// Stores CH_DIR and CH_REF of MeasuredValues as the factors of reference r
// (1 or 2) and checks that the sensor reports them back. Runs only when
// CalibrationSucceeded is 1. Result: LinkOk.
void SendCalibrationFactors(uint16_t reference);

// The table of CALIBP2 into table store 2 (store 2) or 1 (any other value).
// Result: LinkOk.
void WriteCalibTable(int32_t store);

// Table store 2 (store 2) or 1 (any other value) into the table of CALIBP2;
// the table keeps its cells when the read fails.
void ReadCalibTable(int32_t store);

// Samples of BestFitCurve into EEPROM area 1 or 2. Result: LinkOk.
void SendBestFitCurve(int32_t area);

int CBF_ButtonSendRef1CalibData(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonSendRef2CalibData(int panel, int control, int event, int eventData1, int eventData2);
