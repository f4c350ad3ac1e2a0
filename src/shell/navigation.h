// Navigation between the child panels of the main window, and the busy state.
#pragma once

// Shows child panel n in the left-hand place of the main window:
// 1 connection, 2 parameters, 3 teach table, 4 calibration, 5 recorder.
// With restore 1 an active other-system calibration is undone first.
void ShowChildPanel(int n, int restore);

// Dims (1) or undims (0) every control that starts a long operation.
void SetBusy(int on);

// Hides the monitor window and brings the main window back.
void ReturnToMainWindow();
