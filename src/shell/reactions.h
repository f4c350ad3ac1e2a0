// The program's reactions to what the link and a calibration report.
#pragma once

// Installs them; LoadAllPanels does it before the first panel is loaded.
void InstallProgramReactions();
