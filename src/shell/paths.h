// The program's directory, the directory it writes to, and the file paths built
// once at start-up.
#pragma once

#include "link/connect.h" // kPathBufferBytes, ServerHistoryPath, ComSettingsPath

// A file chosen in a folder so deep that its path does not fit: nothing is read
// or written under a cut name, and the operator is told.
constexpr const char* kPathTooLongTitle = "ATTENTION!";
constexpr const char* kPathTooLongText =
    "The path of the chosen file is too long! \nNothing was read or written.";

extern char ProgramDir[kPathBufferBytes];
extern char DataDir[kPathBufferBytes]; // ProgramDir when writable, else the per-user data folder
extern char RecordFilePath[kPathBufferBytes];    // RecordFile.dat, or the file chosen on RECP
extern char ParameterFilePath[kPathBufferBytes]; // start directory and result of the parameter-file dialog
extern char CalibFilePath[kPathBufferBytes];     // start directory and result of the calibration-file dialog

// Reads ProgramDir and DataDir and builds the five paths in DataDir. Returns 1, or 0
// when the folder is too long for them (those paths are then empty).
int BuildFilePaths();
