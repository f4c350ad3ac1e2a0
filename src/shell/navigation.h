// SPDX-License-Identifier: GPL-3.0-or-later
// Navigation between the child panels of the main window, and the busy state.
#pragma once

// Shows child panel n (ChildPanel of ui/childpanels.h) in the left-hand place
// of the main window: 1 connection, 2 parameters, 3 teach table, 4 calibration,
// 5 recorder. With restore 1 (CHILD_RESTORE) an active other-system calibration
// is undone first.
void ShowChildPanel(int n, int restore);

// Dims (1) or undims (0) every control that starts a long operation.
void SetBusy(int on);
int IsBusy(); // 1 between SetBusy(1) and SetBusy(0)

// ACCEPT and the baud-rate change: dimmed until the sensor has answered on the
// link as the panel shows it, and always while a busy state lasts.
void DimLinkSetting(int ctrl); // INTERFACEP_ACCEPT or INTERFACEP_CHANGEBAUD
void AllowLinkSettings();      // the sensor answered: both come on (after a busy state)

// Hides the monitor window and brings the main window back.
void ReturnToMainWindow();
