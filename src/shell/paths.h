// SPDX-License-Identifier: GPL-3.0-or-later
// The program's directory, the directory it writes to, and the file paths built
// once at start-up.
#pragma once

#include "calib/calib_file.h" // CalibFilePath
#include "link/connect.h"     // kPathBufferBytes, ServerHistoryPath, ComSettingsPath
#include "monrec/recorder.h"  // RecordFilePath

extern char ProgramDir[kPathBufferBytes];
extern char DataDir[kPathBufferBytes];           // ProgramDir when writable, else the per-user data folder
extern char ParameterFilePath[kPathBufferBytes]; // start directory and result of the parameter-file dialog

// Reads ProgramDir and DataDir and builds the five paths in DataDir. Returns 1, or 0
// when the folder is too long for them (those paths are then empty).
int BuildFilePaths();
