// The program's directory and the file paths built from it once at start-up.
#pragma once

#include "link/connect.h" // kPathBufferBytes, ServerHistoryPath, ComSettingsPath

extern char ProgramDir[kPathBufferBytes];
extern char RecordFilePath[kPathBufferBytes];    // RecordFile.dat, or the file chosen on RECP
extern char ParameterFilePath[kPathBufferBytes]; // start directory and result of the parameter-file dialog
extern char CalibFilePath[kPathBufferBytes];     // start directory and result of the calibration-file dialog

// Reads ProgramDir and builds the five paths from it.
void BuildFilePaths();
