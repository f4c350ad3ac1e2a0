// SPDX-License-Identifier: GPL-3.0-or-later
// Hooks of the platform layer for tests and tools: scripted popups, operator
// actions, and access to the widgets behind panel and control handles.
#pragma once

#include <string>
#include <vector>

class QWidget;

struct PopupRecord {
    std::string kind; // "message", "confirm", "file"
    std::string title;
    std::string text;
    std::string button; // a file popup's button: "Save" in save mode, else "Open"
    std::string dir;    // a file popup's start: a folder, or a file chosen before
};

// With the script on, popups never show: MessagePopup returns at once,
// ConfirmPopup and FileSelectPopup take the next queued answer. A confirm or
// file popup without a queued answer counts as unexpected and answers 0.
void UiTest_SetPopupScript(bool on);
void UiTest_QueueConfirm(int answer);
void UiTest_QueueFileSelect(int result, const char* path);
// Runs action once, inside the next scripted file popup: what happens while the
// operator looks for a file (the dialog holds the program for seconds).
void UiTest_WhileNextFilePopup(void (*action)());
const std::vector<PopupRecord>& UiTest_Popups();
void UiTest_ClearPopups();
int UiTest_UnexpectedPopups();

// Widgets behind handles (nullptr when unknown).
QWidget* UiTest_PanelWidget(int panel);
QWidget* UiTest_Widget(int panel, int ctrl);
// The text a number field shows on the screen now (a display draws it itself).
std::string UiTest_ShownText(int panel, int ctrl);

// Operator actions: each behaves as the operator's mouse or keyboard would,
// so a dimmed control gets nothing but a right click. They return 1 when the event was delivered.
int UiTest_Commit(int panel, int ctrl); // click a button, or commit a field as it is
int UiTest_UserSetValue(int panel, int ctrl,
                        double value); // type a value / pick a ring value: VAL_CHANGED + COMMIT
int UiTest_UserSetText(int panel, int ctrl, const char* text);
int UiTest_Event(int panel, int ctrl, int event); // LEFT_CLICK, LEFT_DOUBLE_CLICK, RIGHT_CLICK...
int UiTest_PanelEvent(int panel, int event);      // EVENT_CLOSE, EVENT_PANEL_SIZE, EVENT_RIGHT_CLICK
// Types a value into a table cell (column, row from 1): VAL_CHANGED + COMMIT with row, column.
int UiTest_UserSetCell(int panel, int ctrl, int column, int row, double value);
// Picks item index of a combo-box history: the text takes the item, VAL_CHANGED + COMMIT.
int UiTest_ComboPick(int panel, int ctrl, int index);
// 1 when the control's widget is of the kind its constant declares, 0 otherwise or when missing.
int UiTest_CheckCtrlKind(int panel, int ctrl);
// Draws the panel (charts included) into a PNG file; works offscreen. 0 or a negative error.
int UiTest_SavePanelImage(int panel, const char* pngPath);
// Runs the clock of DateStr, TimeStr and DateTimeStr from startEpochS (seconds
// since 1970), stepS further at each reading; 0 gives the real clock back.
void UiTest_SetClock(long long startEpochS, int stepS);
// Makes GetProjectDir answer dir (empty: the program's own directory again).
void UiTest_SetProjectDir(const char* dir);
// Discards all panels and forgets loaded resources, so a test can start over.
void UiTest_Reset();
