// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers of the parameter-panel tests: fields, popups, a known panel state.
#pragma once

#include <string>

// Value of a PARAP (or other) field as an int.
int Field(int panel, int ctrl);
int Visible(int panel, int ctrl);
int Dimmed(int panel, int ctrl);
int TriggerItems();
std::string ColumnHeader(int column);
int RowLabelColour(int row);

// How many message popups with this title and text were shown since the last clear.
int MessagesShown(const char* title, const char* text);
int MessagesShown(const char* title);

// Panels loaded, popups scripted and cleared; EXTERN TEACH off with the full
// TRIGGER list, EVALMODE 0, TRIGGER CONT, OUTMODE BINARY, MAXVEC-No. 3, PMODE STAT,
// PROFILE 10 to 90, ANALOG OUTPUT 0 to 1000.
bool ResetParameterPanels();

// Everything the parameter panels hold: the sixteen PARAP fields and the 124 cells.
struct PanelSnapshot {
    double fields[16];
    double cells[31][4];
    int triggerItems;
};
PanelSnapshot TakePanelSnapshot();
bool SameSnapshot(const PanelSnapshot& a, const PanelSnapshot& b);

// A scratch directory for files, emptied for each test.
std::string ScratchDir();
std::string ScratchFile(const char* name);
void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);
