// SPDX-License-Identifier: GPL-3.0-or-later
// The program's reactions to what the link and a calibration report.
#pragma once

// Installs them; LoadAllPanels does it before the first panel is loaded.
void InstallProgramReactions();
// Says that the trace file cannot be written (which file, why) and that the program
// goes on without it; at start and when a write fails.
void ReportTraceFailed();
