// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration table of CALIBP2 and the best-fit graph of CALIBP3.
#pragma once

#include "calib/bestfit.h"

// The 100 cells of the table on CALIBP2 (cells[r][c] is row r+1, column c+1).
void ReadCalibTableCells(double cells[kCalibRows][kCalibColumns]);
void WriteCalibTableCells(const double cells[kCalibRows][kCalibColumns]);

int CBF_GridMeasuredValues(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonAssignCal2(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonResetCalibTable(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonReadTableFrom(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonWriteTableTo(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonCalcCalibData(int panel, int control, int event, int eventData1, int eventData2);
int CBF_GraphCalibBuf(int panel, int control, int event, int eventData1, int eventData2);
