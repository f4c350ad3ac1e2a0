// The program's directory and the file paths built from it once at start-up.
#pragma once

constexpr int kPathBufferBytes = 260; // the platform's longest path

extern char ProgramDir[kPathBufferBytes];
extern char ServerHistoryPath[kPathBufferBytes]; // IPComboBox.cfg beside the program
extern char ComSettingsPath[kPathBufferBytes];   // ComSettings.cfg beside the program
extern char RecordFilePath[kPathBufferBytes];    // RecordFile.dat, or the file chosen on RECP
extern char ParameterFilePath[kPathBufferBytes]; // start directory and result of the parameter-file dialog
extern char CalibFilePath[kPathBufferBytes];     // start directory and result of the calibration-file dialog

// Reads ProgramDir and builds the five paths from it.
void BuildFilePaths();
