// The program's directory, the directory it writes to, and the file paths built
// once at start-up.
#pragma once

constexpr int kPathBufferBytes = 260; // the platform's longest path

extern char ProgramDir[kPathBufferBytes];
extern char DataDir[kPathBufferBytes];           // ProgramDir when writable, else the per-user data folder
extern char ServerHistoryPath[kPathBufferBytes]; // IPComboBox.cfg in DataDir
extern char ComSettingsPath[kPathBufferBytes];   // ComSettings.cfg in DataDir
extern char RecordFilePath[kPathBufferBytes];    // RecordFile.dat, or the file chosen on RECP
extern char ParameterFilePath[kPathBufferBytes]; // start directory and result of the parameter-file dialog
extern char CalibFilePath[kPathBufferBytes];     // start directory and result of the calibration-file dialog

// Reads ProgramDir and DataDir and builds the five paths in DataDir.
void BuildFilePaths();
