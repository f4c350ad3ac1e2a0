// SPDX-License-Identifier: GPL-3.0-or-later
// State shared by the files of the platform layer. Not for the rest of the program.
#pragma once

#include "ui/ui.h"
#include "ui/ui_base.h"

#include <cstdint>

class QWidget;
class QObject;
class QString;
class QAction;
class QMenu;
class QCustomPlot;
class QDateTime;

constexpr int kMaxPanels = 64;
constexpr int kMaxCtrls = 4096;
constexpr int kMaxCtrlsPerPanel = 400;
constexpr int kCtrlSlots = 1024; // id table of a panel: a power of two, over twice kMaxCtrlsPerPanel
constexpr int kMaxTraces = 8;
constexpr int kFontNameSize = 64;
constexpr int kAutoCtrlIdBase = 10000;    // controls with a callback but no constant
constexpr int kCreatedCtrlIdBase = 20000; // controls made by NewCtrl
constexpr int kUnset = -1;                // an attribute never set from code

struct PanelRec {
    int used;
    int res;
    int parent; // handle of the parent panel, 0 for top-level
    QWidget* w;
    UiCallback cb;
    int nCtrls;
    int16_t ctrl[kMaxCtrlsPerPanel]; // indexes into gCtrl
    int16_t slot[kCtrlSlots];        // control id -> gCtrl index + 1 (0: free), filled as controls are added
    int nextCreatedId;
    int loading; // no events while the panel is built
};

struct CtrlRec {
    int used;
    int panel; // handle
    int id;
    CtrlKind kind;         // what the widget is
    CtrlKind declaredKind; // what the constants table says
    int declared;          // 1 when the control has a constant
    QWidget* w;
    QWidget* caption;    // <object>_LABEL beside the control, found once when it is added
    QWidget* valueLabel; // <object>_VALUE beside the control
    UiCallback cb;
    const char* cbName; // the name cb is bound by (the callback table's) or the help name; nullptr: none
    double value;       // exact value of numeric, slide, bar, LED controls
    double shown;       // what a numeric's widget holds (value rounded to its decimals)
    int indicator;
    QObject* display; // a read-only display's painter, which draws its number (ui_display.cpp)
    int showPending;  // a display's new number waits for the next drawing
    int dirty;        // operator changed the value since the last commit
    int typing;
    int enter;
    // attributes kept for read-back
    int cmdColor, textBgColor, textColor, frameColor, pointSize;
    int stale;              // ATTR_STALE: drawn in grey
    int staleSaved;         // 1 while plainRoles hold the colours before the grey
    unsigned plainRoles[5]; // text, window text, button text, highlight, highlighted text
    char font[kFontNameSize];
    char label[kTextSize];
    // strip charts and graphs
    int traces;
    int pointsPerScreen;
    int64_t samples; // x steps plotted so far
    double xGain;    // strip chart: x label units per step (0: steps)
    int axesPending; // strip chart: new points not yet in its axes and legend (not on the screen)
    int traceColor[kMaxTraces];
    int traceVisible[kMaxTraces];
    int xMode, yMode;
    double xMin, xMax, yMin, yMax;
    int nextPlotHandle;
    // combo-box history
    QAction* comboAction;
    QMenu* comboMenu;
    int comboFrameColor;
    int comboVisible;
};

extern PanelRec gPanel[kMaxPanels];
extern CtrlRec gCtrl[kMaxCtrls];
extern int gDispatchDepth;
extern const PanelDef* gPanelDefs;
extern int gPanelDefCount;
extern const CtrlDef* gCtrlDefs;
extern int gCtrlDefCount;
extern const CallbackEntry* gCallbacks;
extern int gCallbackCount;

PanelRec* FindPanel(int panel);
int FindCtrl(int panel, int ctrl); // index into gCtrl or -1
int AddCtrl(int panel, int id, QWidget* w, UiCallback cb, int declared, CtrlKind declaredKind);
// The colour of old values (ATTR_STALE).
constexpr int kStaleColor = 0x9A9A9A;
// A chart's traces in their colours, or all in grey while the chart is stale.
void ApplyChartStale(int ci);
void LinkCompanions(int panel); // after a panel is bound: each control's caption and value display
CtrlKind KindOfWidget(QWidget* w);
// The callback of that name in the registered table; *tableName, when asked
// for, is the table's own copy of the name (it lives as long as the table).
UiCallback LookupCallback(const char* name, int* found, const char** tableName = nullptr);

// 1 when the operator can reach the control: not dimmed, not hidden on its panel.
int CtrlOperable(int ci);
// Number fields: the tooltip names the range; a typed value beyond it is refused
// with a message (1 when it was). TakeEditRefused: 1 when a refusal came since
// the last call.
void ShowRangeTooltip(int ci);
int RefuseTypedBeyondRange(int ci);
int TakeEditRefused();
// After a refusal stopped the click or shortcut of control ci: the rest of it
// (the release's commit) is dropped too, until the next press or key.
void StopRestOfAction(int ci);
int ActionStopped(int ci);
void DispatchCtrl(int ci, int event, int d1, int d2);
void DispatchPanel(int panel, int event, int d1, int d2);
void FlushPendingDeletes();
void AttachCtrlEvents(int ci); // signals and the mouse filter of one control
void AttachPanelEvents(int panel);
void DetachCtrl(int ci);
QObject* EventFilterObject();
// The field being typed into commits its text (its own callback runs); returns 1
// when a callback ran. Called before the callback of any other control (except).
int CommitPendingEdit(int except);
int PendingEditCtrl(); // -1 when no field holds uncommitted text
void EditCommitted(int ci);
// The value a numeric being typed into shows; 0 when it is not being typed
// into or its text is not a number it takes.
int TypedNumber(int ci, double* v);

// Values, attributes, charts
void InitCtrlValue(int ci);
void InitChart(int ci);
void InitTable(int ci);
void ApplyTextStyle(int ci);
void ShowNumeric(int ci);
// A read-only number display draws its number itself (ui_display.cpp); its spin
// box takes the number only when it becomes editable or is asked for.
void AttachDisplayPainter(int ci);
bool DisplayPaints(const CtrlRec& c);
void ShowDisplayText(int ci);
void SetDisplayPainting(int ci, bool on);
void SyncDisplayWidget(int ci);
void SyncDisplayWidgets();
QString DisplayShownText(int ci);
int ReadCtrlDouble(int ci, double* v);
int WriteCtrlDouble(int ci, double v);
void ReplotAll(QWidget* panelWidget);
QCustomPlot* NewPlotWidget(QWidget* parent); // a chart as the panels make it
QWidget* NewBarWidget(QWidget* parent);      // a bar as the panels make it
void AttachChartExport(QCustomPlot* plot);   // the chart's EXPORT button
// A strip chart's x as its axis labels it: (key - newest) * unit, steps or seconds
// back from the newest point. False for a graph, whose x is its keys.
bool StripChartX(QCustomPlot* p, double* newest, double* unit);
// A chart laid out for something other than the screen (an export) draws itself
// whole again, laid out for the screen, at its next drawing.
void ChartLayoutChanged(QCustomPlot* p);
// The clock of DateStr and TimeStr (a test's clock while one runs), read once.
QDateTime ClockNow();
int RingIndexOfValue(QWidget* w, int value);
int RingValueAt(QWidget* w, int index);
void UpdateSlideLabel(int ci);
void ClearComboOf(int ci);
void ForgetPlots(int ci);
// Drawing at the screen's pace (ui_pace.cpp): a top-level panel's drawing
// waits for the next refresh when it comes sooner; a chart's layers are drawn
// anew just before its window draws; a flush draws what waits now.
void PaceWindow(QWidget* window);
void PaceChart(QCustomPlot* plot);
void PaceChange(QWidget* w); // a control shows something new
void FlushPacedDrawing();
// The displays take the numbers they wait with: those on the screen, or all.
void ShowDeferredValues(bool hiddenToo);
// Visible and not in a minimised window (given back, its widgets are shown again).
bool OnScreen(const QWidget* w);
// An LED in the colour of its state, grey while that state is old.
void ShowLed(int ci);
// The control's number no longer waits for the next drawing (shown otherwise, or its widget goes).
void ForgetDeferredValue(int ci);
// Panel layout (ui_layout.cpp): growing widgets, the child area, fitting a window to its screen.
void InitPanelLayout(QWidget* panelWidget);
QWidget* ChildPanelParent(QWidget* panelWidget);
void MoveControlWidget(QWidget* w, bool horizontal, int value);
void NoteChildPanelPlace(QWidget* panelWidget);
void FitWindowToScreen(QWidget* window);
int ControlOfWidget(QWidget* w);

// A value as shown with a few decimals: halves round away from zero as the
// operator reads the number (87.35 with one decimal shows 87.4), although the
// double nearest to 87.35 lies just below it.
constexpr double kDisplayNudge = 1e-12; // relative
inline double DisplayValue(double v) {
    return v + v * kDisplayNudge;
}

// Colour helpers: program colours are 0xRRGGBB ints.
#include <QColor>
inline QColor ToQColor(int rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
inline int FromQColor(const QColor& c) {
    return (c.red() << 16) | (c.green() << 8) | c.blue();
}
