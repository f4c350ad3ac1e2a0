// SPDX-License-Identifier: GPL-3.0-or-later
// CalibData.cfg: the 100 cells of the calibration table as text, one per line.
#pragma once

#include "calib/calib_table.h"
#include "link/connect.h" // kPathBufferBytes

// Start directory and result of the calibration-file dialog; the program puts
// its data folder here at start.
extern char CalibFilePath[kPathBufferBytes];

// The cells into the file at path, replacing it whole: ten characters a value,
// row by row. 0, or negative when it was not written (an old file is kept).
int WriteCalibTableFile(const char* path, const double cells[kCalibRows][kCalibColumns]);

// Asks for a file and writes the table of CALIBP2 into it.
void SaveCalibFile();

// Asks for a file and puts its 100 values into the table of CALIBP2. A file
// that cannot be read or holds fewer than 100 numbers is refused with a
// message and the table keeps its cells.
void LoadCalibFile();
