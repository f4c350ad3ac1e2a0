// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer: panels, controls, events, popups, charts, files, timing.
// The rest of the program calls only these operations. The layer knows nothing
// about the sensor. RS-232 and TCP live in rs232.h and tcp.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------------------
// Events delivered to callbacks
enum UiEvent {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,
    EVENT_VAL_CHANGED = 2,
    EVENT_LEFT_CLICK = 3,
    EVENT_LEFT_DOUBLE_CLICK = 4,
    EVENT_RIGHT_CLICK = 5,
    EVENT_KEYPRESS = 6,
    EVENT_GOT_FOCUS = 7,
    EVENT_LOST_FOCUS = 8,
    EVENT_CLOSE = 11,
    EVENT_PANEL_SIZE = 12,
};

// Every control and panel callback has this shape; panel callbacks get control 0.
using UiCallback = int (*)(int panel, int control, int event, int eventData1, int eventData2);

struct CallbackEntry {
    const char* name;
    UiCallback fn;
};

// What a control is; the constants test checks each control against it.
enum CtrlKind {
    KIND_COMMAND_BUTTON, // QPushButton
    KIND_TOGGLE_BUTTON,  // QPushButton, checkable
    KIND_NUMERIC,        // QDoubleSpinBox (control or, read-only, indicator)
    KIND_SLIDE,          // QSlider
    KIND_BAR,            // QProgressBar
    KIND_RING,           // QComboBox (not editable): ring and list controls
    KIND_STRING,         // QLineEdit
    KIND_TEXT_BOX,       // QPlainTextEdit
    KIND_TEXT_MSG,       // QLabel
    KIND_LED,            // QLabel with dynamic property led=true
    KIND_BINARY_SWITCH,  // QCheckBox
    KIND_TABLE,          // QTableWidget
    KIND_STRIP_CHART,    // QCustomPlot with dynamic property chart="strip"
    KIND_GRAPH,          // QCustomPlot with dynamic property chart="graph"
    KIND_PICTURE,        // QLabel with dynamic property picture=true
    KIND_DECORATION,     // QFrame (or QGroupBox)
};

struct PanelDef {
    int res;          // panel resource constant (MAINP, PARAP, ...)
    const char* name; // object name of the panel's top widget in its .ui
};

struct CtrlDef {
    int panelRes;
    int id;                 // control constant, unique within its panel
    const char* objectName; // object name of the widget in the panel's .ui
    CtrlKind kind;
};

// The program registers its tables once before the first LoadPanel.
void RegisterCallbacks(const CallbackEntry* table, int count);
// Gives a loaded control a callback (or another one) after its panel was loaded.
int InstallCtrlCallback(int panel, int ctrl, UiCallback cb);
// The program's one rule for a right click on a control: the help named by the
// callback its panel file binds to it. The rule returns 1 when it showed help;
// the callback then does not see that click. Without a rule, or for a control
// whose callback has no help, the right click reaches the callback.
using HelpRule = int (*)(const char* callbackName);
void RegisterHelpRule(HelpRule rule);
// A control that only shows something has no callback: the rule finds its help
// under helpName (a name that lives as long as the program) instead.
int InstallCtrlHelp(int panel, int ctrl, const char* helpName);
void RegisterPanelDefs(const PanelDef* panels, int panelCount, const CtrlDef* ctrls, int ctrlCount);

// ---------------------------------------------------------------------------
// Results and value constants
constexpr int UIE_NO_ERROR = 0;
constexpr int UIE_BAD_HANDLE = -4;
constexpr int UIE_FILE_NOT_FOUND = -12;
constexpr int UIE_BAD_FILE = -13;
constexpr int UIE_PANEL_NOT_FOUND = -14;
constexpr int UIE_CTRL_NOT_FOUND = -15;
constexpr int UIE_BAD_CALLBACK = -16;
constexpr int UIE_WRONG_KIND = -17;
constexpr int UIE_BAD_INDEX = -18;
constexpr int UIE_NOT_INITIALISED = -20;

constexpr int VAL_RED = 0xFF0000;
constexpr int VAL_GREEN = 0x00FF00;
constexpr int VAL_DK_GREEN = 0x008000;
constexpr int VAL_BLUE = 0x0000FF;
constexpr int VAL_BLACK = 0x000000;
constexpr int VAL_WHITE = 0xFFFFFF;
constexpr int VAL_LT_GRAY = 0xE0E0E0;
constexpr int VAL_GRAY = 0xC0C0C0;
constexpr int VAL_TRANSPARENT = 0x1000000;

// ---------------------------------------------------------------------------
// Start and event loop
// Creates the application object (argc/argv as given to main). Returns 0 or a negative error.
int InitUserInterface(int argc, char** argv);
int RunUserInterface();          // runs until QuitUserInterface; returns its code
int QuitUserInterface(int code); // asks the running loop to end
// SIGTERM and SIGINT (Ctrl+C, a service manager, a shutdown) call stop from the
// event processing, as an operator's action would, instead of ending the process
// where it stands. 0, or negative when the signals cannot be caught.
int InstallStopSignals(void (*stop)());
// Handles pending events; when none are pending sleeps on the event queue for
// at most about 1 ms, so that a polling wait does not burn a core.
int ProcessSystemEvents();
// Handles pending events; when none are pending sleeps until one comes (bytes on
// a port or socket, an operator action, a posted event) or until Timer()
// reaches untilS, whichever is first. A waiting loop calls it until its
// condition holds or the deadline has passed: it wakes at the deadline to the
// millisecond, not on a clock of its own.
int WaitForEvents(double untilS);
// Draws what is waiting to be drawn, and nothing else: no operator event and no
// callback runs.
int ProcessDrawEvents();
// Calls fn every intervalS seconds from event processing, for checks that must
// run while nothing else happens (the age of the values shown). One such call;
// null stops it.
void SetPeriodicCall(void (*fn)(), double intervalS);

// ---------------------------------------------------------------------------
// Panels
// Loads a panel from the resource file (path, or a bare name found beside the
// program). parent 0 makes a top-level panel. Returns a handle > 0 or a negative error.
int LoadPanel(int parentPanel, const char* uirFile, int panelRes);
int DisplayPanel(int panel);
// Processes events until the panel's window is on the screen and drawn (or timeoutS passed).
int WaitUntilDrawn(int panel, double timeoutS);
int HidePanel(int panel);
int SetPanelPos(int panel, int top, int left);
int DiscardPanel(int panel); // discards its child panels too
void DiscardAllPanels(); // every panel, top-level ones with their children: the program's end

enum PanelAttr {
    ATTR_TITLE = 100,   // const char*
    ATTR_VISIBLE = 101, // also a control attribute
    ATTR_PANEL_TOP = 102,
    ATTR_PANEL_LEFT = 103,
    ATTR_WIDTH = 104,
    ATTR_HEIGHT = 105,
    ATTR_BACKCOLOR = 106,
};
int SetPanelAttribute(int panel, int attr, int value);
int SetPanelAttribute(int panel, int attr, const char* value);
int GetPanelAttribute(int panel, int attr, int* value);
int GetPanelAttribute(int panel, int attr, char* value, size_t size);

// ---------------------------------------------------------------------------
// Controls
enum CtrlAttr {
    ATTR_DIMMED = 200,
    // ATTR_VISIBLE shared with panels
    ATTR_CMD_BUTTON_COLOR = 202,
    ATTR_TEXT_BGCOLOR = 203,
    ATTR_TEXT_COLOR = 204,
    ATTR_TEXT_POINT_SIZE = 205,
    ATTR_TEXT_FONT = 206,  // const char*
    ATTR_LABEL_TEXT = 207, // const char*
    ATTR_CTRL_MODE = 208,  // VAL_HOT / VAL_INDICATOR
    ATTR_LEFT = 209,
    ATTR_TOP = 210,
    ATTR_POINTS_PER_SCREEN = 211,
    ATTR_FRAME_COLOR = 212, // decoration colour
    ATTR_PRECISION = 213,   // decimals shown (numeric controls, table cells)
    ATTR_LABEL_COLOR = 214, // table row/column label colour
    ATTR_NUM_TRACES = 215,  // strip chart (read)
    ATTR_CTRL_VAL = 216,
    ATTR_MIN_VALUE = 217,
    ATTR_MAX_VALUE = 218,
    ATTR_XAXIS_GAIN = 219,    // strip chart (double): label units per x step; 0 counts the steps
    ATTR_XNAME = 220,         // chart (const char*): the x axis title
    ATTR_STALE = 221,         // 1: the control shows old values, drawn in grey until set to 0
    ATTR_TRACE_VISIBLE = 230, // SetTraceAttribute
    ATTR_TRACE_COLOR = 231,
    ATTR_COMBO_NUM_ITEMS = 240, // Combo_ attributes
    ATTR_COMBO_VISIBLE = 241,
    ATTR_COMBO_FRAME_COLOR = 242,
};
constexpr int VAL_HOT = 1;
constexpr int VAL_INDICATOR = 0;

// Values set from code send no event. Numeric controls and table cells keep
// exactly the double they were given; their decimals only format the display.
int SetCtrlVal(int panel, int ctrl, double value);
int SetCtrlVal(int panel, int ctrl, int value);
int SetCtrlVal(int panel, int ctrl, unsigned value);
int SetCtrlVal(int panel, int ctrl, const char* value); // a text box appends the text; ResetTextBox replaces
int GetCtrlVal(int panel, int ctrl, double* value);
int GetCtrlVal(int panel, int ctrl, int* value);
int GetCtrlVal(int panel, int ctrl, uint16_t* value); // truncated toward zero, low 16 bits
int GetCtrlVal(int panel, int ctrl, int16_t* value);
int GetCtrlVal(int panel, int ctrl, uint32_t* value);
int GetCtrlVal(int panel, int ctrl, char* value, size_t size); // bounded copy, always terminated
template <size_t N> int GetCtrlVal(int panel, int ctrl, char (&value)[N]) {
    return GetCtrlVal(panel, ctrl, value, N);
}

int SetCtrlAttribute(int panel, int ctrl, int attr, int value);
int SetCtrlAttribute(int panel, int ctrl, int attr, double value);
int SetCtrlAttribute(int panel, int ctrl, int attr, const char* value);
int GetCtrlAttribute(int panel, int ctrl, int attr, int* value);
int GetCtrlAttribute(int panel, int ctrl, int attr, char* value, size_t size);
int SetActiveCtrl(int panel, int ctrl);
int GetActiveCtrl(int panel);

// Lists and rings (QComboBox). An item has a label and an integer value.
int GetNumListItems(int panel, int ctrl, int* count);
int InsertListItem(int panel, int ctrl, int index, const char* label, int value); // index -1 appends
int DeleteListItem(int panel, int ctrl, int index, int count);                    // count -1: to the end
int ClearListCtrl(int panel, int ctrl);
int GetIndexFromValue(int panel, int ctrl, int* index, int value);
int GetCtrlIndex(int panel, int ctrl, int* index);
int SetCtrlIndex(int panel, int ctrl, int index);

// Text boxes
int ResetTextBox(int panel, int ctrl, const char* text);
// Scrolls a text box to its end: its last line in view, the first line it shows whole.
int ScrollTextBoxToEnd(int panel, int ctrl);

// Tables: a cell is addressed by MakePoint(column, row), both from 1.
struct Point {
    int x; // column
    int y; // row
};
struct Rect {
    int top, left, height, width;
};
inline Point MakePoint(int x, int y) {
    return Point{x, y};
}
inline Rect MakeRect(int top, int left, int height, int width) {
    return Rect{top, left, height, width};
}
constexpr int VAL_TO_EDGE = -1;

int SetTableCellVal(int panel, int ctrl, Point cell, double value);
int GetTableCellVal(int panel, int ctrl, Point cell, double* value);
// Puts back the value a cell held before the operator's last edit of it.
int RevertTableCell(int panel, int ctrl, Point cell);
int SetTableCellAttribute(int panel, int ctrl, Point cell, int attr, int value);
int SetTableCellRangeAttribute(int panel, int ctrl, Rect range, int attr, int value);
int SetTableRowAttribute(int panel, int ctrl, int row, int attr, int value);
int GetTableRowAttribute(int panel, int ctrl, int row, int attr, int* value);
int SetTableColumnAttribute(int panel, int ctrl, int column, int attr, int value);
int SetTableColumnAttribute(int panel, int ctrl, int column, int attr, const char* value);
int GetTableColumnAttribute(int panel, int ctrl, int column, int attr, char* value, size_t size);
int GetTableCellAttribute(int panel, int ctrl, Point cell, int attr, int* value);
int GetActiveTableCell(int panel, int ctrl, Point* cell);
int SetActiveTableCell(int panel, int ctrl, Point cell);
int SetTableSelection(int panel, int ctrl, Rect range);
int GetTableSelection(int panel, int ctrl, Rect* range);

// ---------------------------------------------------------------------------
// Strip charts and graphs (QCustomPlot)
enum Axis { VAL_XAXIS = 0, VAL_LEFT_YAXIS = 1, VAL_BOTTOM_XAXIS = 0 };
enum ScaleMode { VAL_MANUAL = 0, VAL_AUTOSCALE = 1 };
enum DataType { VAL_DOUBLE = 4, VAL_UNSIGNED_SHORT_INTEGER = 5, VAL_SHORT_INTEGER = 6, VAL_INTEGER = 7 };
enum PlotStyle { VAL_THIN_LINE = 0, VAL_SOLID = 0, VAL_NO_POINT = 0, VAL_SCATTER = 1 };
constexpr int VAL_IMMEDIATE_DRAW = 1;
constexpr int VAL_DELAYED_DRAW = 0;
constexpr int VAL_ALL_PLOTS = -1;

// Appends numPoints doubles from data[start], taking every (skip+1)-th, to a
// strip chart; with T traces the points are interleaved (T points per x step).
// A strip chart keeps only the points its screen shows (points per screen per trace).
int PlotStripChart(int panel, int ctrl, const double* data, int numPoints, int start, int skip, int dataType);
int ClearStripChart(int panel, int ctrl);
// Draws y over x on a graph; returns a plot handle > 0. Consecutive plots in one
// colour are kept together so that many small segments stay cheap.
int PlotXY(int panel, int ctrl, const double* x, const double* y, int numPoints, int plotStyle, int color);
int DeleteGraphPlot(int panel, int ctrl, int plotHandle, int refresh);
// Names a plot of a graph in its legend, which then shows inside the graph.
int SetPlotLegendText(int panel, int ctrl, int plotHandle, const char* text);
int SetAxisScalingMode(int panel, int ctrl, int axis, int mode, double min, double max);
int GetAxisScalingMode(int panel, int ctrl, int axis, int* mode, double* min, double* max);
int SetTraceAttribute(int panel, int ctrl, int trace, int attr, int value);
// A band drawn behind the traces of a strip chart: a filled stripe from low to
// high with a line at centre, across the whole screen. visible 0 removes it.
// A band wholly above or below the Y axis shows as a mark at that edge instead.
int SetChartBand(int panel, int ctrl, int visible, double centre, double low, double high);
int GetTraceAttribute(int panel, int ctrl, int trace, int attr, int* value);
// Control limits over a strip chart's traces, apart from its band: a thin line at
// centre and dashed lines at low and high (a NaN limit is not drawn), each named
// in the chart's legend (centreName, limitsName). visible 0 removes them.
int SetChartLimits(int panel, int ctrl, int visible, double centre, double low, double high,
                   const char* centreName, const char* limitsName);
// Rings around count points of a strip chart (x as the chart counts its points
// since it was cleared, from 0), named in the legend; count 0 removes them.
int SetChartMarks(int panel, int ctrl, const double* x, const double* y, int count, const char* name);

// ---------------------------------------------------------------------------
// Created controls and pictures
enum NewCtrlStyle { CTRL_TEXT_MSG = 1 };
int NewCtrl(int panel, int style, const char* label, int top, int left); // returns the new control id
int DisplayImageFile(int panel, int ctrl, const char* path);             // missing file: empty picture

// ---------------------------------------------------------------------------
// Popups. Modal in the program; answered by a script in tests (see ui_test.h).
int MessagePopup(const char* title, const char* message);
int ConfirmPopup(const char* title, const char* message); // 1 yes, 0 no
// As MessagePopup, for texts aligned with blanks: a fixed-width font, lines never wrapped.
int TextPopup(const char* title, const char* message);
constexpr int VAL_OK_BUTTON = 0;
constexpr int VAL_SELECT_BUTTON = 1;
constexpr int VAL_SAVE_BUTTON = 2;
constexpr int VAL_LOAD_BUTTON = 3;
constexpr int VAL_EXISTING_FILE_SELECTED = 1;
constexpr int VAL_NEW_FILE_SELECTED = 2;
constexpr int VAL_NO_FILE_SELECTED = 0;
// pathOut receives at most pathSize-1 bytes; a chosen path that does not fit is
// refused (negative, pathOut unchanged) rather than cut into another name.
// Returns 0 nothing chosen, 1 an existing file, 2 a new file name, negative on error.
// defaultDir may also be a file path chosen before: its directory is used.
// With VAL_SAVE_BUTTON the dialog's button says Save, and a file that exists is
// chosen only after a "CONFIRM!" yes; a no brings the dialog back.
int FileSelectPopup(const char* defaultDir, const char* defaultName, const char* filter, const char* title,
                    int buttonLabel, int restrictDir, int restrictExt, int allowCancel, int allowMakeDir,
                    char* pathOut, size_t pathSize);
// What the operator is told when FileSelectPopup refused a path that does not
// fit: nothing is read or written under a cut name.
constexpr const char* kPathTooLongTitle = "ATTENTION!";
constexpr const char* kPathTooLongText =
    "The path of the chosen file is too long! \nNothing was read or written.";
int SetWaitCursor(int on);

// Saving a chart (a strip chart or a graph): its picture or its data. Every chart has an
// EXPORT button that does the same after a file dialog. 0, or a negative error.
constexpr int VAL_CHART_PNG = 0;
constexpr int VAL_CHART_PDF = 1;
constexpr int VAL_CHART_SVG = 2;
constexpr int VAL_CHART_CSV = 3; // a header row, then the points; a point as decimal separator
int SaveChart(int panel, int ctrl, int format, const char* path);
// What the program knows of a chart's data, for the title of its exported picture:
// the Timer() of the oldest and of the newest value it shows (below 0: not known) and
// the sensor the values came from. Asked when an export is chosen; the program
// installs its reader (null: none), the layer knows nothing of the sensor itself.
constexpr int kChartSourceBytes = 320;
struct ChartOrigin {
    double oldestS;
    double newestS;
    char source[kChartSourceBytes];
};
void SetChartOriginReader(void (*reader)(int panel, int ctrl, ChartOrigin* origin));

// ---------------------------------------------------------------------------
// Time and utilities
double Timer();        // seconds since an arbitrary start, monotonic
const char* DateStr(); // "MM-DD-YYYY"
const char* TimeStr(); // "HH:MM:SS"
// One reading of the clock as ISO 8601 with milliseconds and the UTC offset
// ("2026-12-19T14:02:11.250+01:00"), and its day ("2026-12-19").
void IsoTimeStamp(char* stamp, size_t stampSize, char* day, size_t daySize);
// Date and time of one reading of the clock, as DateStr and TimeStr write them:
// the two always name the same second.
void DateTimeStr(char* date, size_t dateSize, char* time, size_t timeSize);
// One reading of the same clock in ISO 8601 with milliseconds and the offset from UTC,
// "2026-10-25T02:30:00.000+02:00"; kIsoTimeBytes hold it.
constexpr size_t kIsoTimeBytes = 40;
void IsoTimeStr(char* buf, size_t size);
int GetProjectDir(char* dir,
                  size_t size); // the directory that holds the program; negative if it does not fit
// The directory the program writes its files to: its own when it can write there, else
// the per-user application data folder (made when missing); negative if neither works.
int GetDataDir(char* dir, size_t size);
// One running copy per folder: takes the lock file NAME in DIR for the rest of the
// process (a lock left by a process that ended is taken over). Returns 1 when taken,
// 0 when another running process holds it (its process id in *holder when known),
// negative when the lock cannot be made at all (a folder that cannot be written).
int LockInstance(const char* dir, const char* name, long long* holder);
void Sleep(int milliseconds);
void Delay(double seconds); // sleeps without processing events
char PathSeparator();       // '/' here, '\\' on Windows
// Joins dir and name with the platform's separator into out. Returns 1, or 0
// with out empty when the joined path does not fit: a cut name would be
// another file.
int JoinPath(char* out, size_t size, const char* dir, const char* name);

// Analysis: out[i] = in[i - shiftBy] (zero where that lies outside); in and out may be the same array.
int Shift(const double* in, int n, int shiftBy, double* out);

// ---------------------------------------------------------------------------
// Files
enum FileMode { VAL_READ_ONLY = 1, VAL_WRITE_ONLY = 2, VAL_READ_WRITE = 3 };
enum FileAction { VAL_TRUNCATE = 0, VAL_APPEND = 1, VAL_OPEN_AS_IS = 2 };
enum FileType { VAL_ASCII = 0, VAL_BINARY = 1 };
// handle >= 0 or -1. To append (VAL_APPEND), only a plain file is opened or made:
// a symbolic link is never followed, a device, pipe or folder never written.
int OpenFile(const char* path, int mode, int action, int type);
// 1 when path is there but is no plain file (a link, a device, a folder): what an
// append refuses, so that the caller can say why.
int RefusedForAppend(const char* path);
// std::fopen for a UTF-8 path: on Windows the C library reads a narrow path in the
// ANSI code page, so a name with letters outside it would not be found there.
std::FILE* OpenUtf8File(const char* path, const char* mode);
// Reads one line without its line end (LF, CR LF or CR), at most maxChars bytes (the rest
// of a longer line is skipped), terminates buf, which holds maxChars + 1 bytes. Returns
// the bytes stored, -1 at end of file, -2 on error.
int ReadLine(int handle, char* buf, int maxChars);
int WriteLine(int handle, const char* buf,
              int count); // count bytes (-1: strlen) and CR LF (LF in binary mode)
int WriteFile(int handle, const char* buf, int count);
// Reads up to count bytes as they are; the count read (0 at the end), or -1.
int ReadFile(int handle, char* buf, int count);
int CloseFile(int handle);
int DeleteFile(const char* path);
int GetFileInfo(const char* path, long* size);  // 1 exists, 0 not
// 1 when another program holds the file open against writing (Windows; never elsewhere)
int FileHeldOpen(const char* path);
int SetFileLength(const char* path, long size); // cuts or extends the file: 0, or -1
// The one way to replace a file whole (settings, parameter and table files): the
// count bytes go to a temporary file in the same folder, reach the disk, and take
// the file's name only when all of them are there. Returns 0, or -1 when anything
// failed: the old file (or none) is then as it was and no temporary file is left.
// A process killed in the middle leaves the old file whole as well (killed between
// the last two steps, a whole new copy under a temporary name beside it). A device
// (/dev/null) is written as it is; record files that grow use OpenFile's append.
int WriteWholeFile(const char* path, const void* bytes, long count);

enum ArrayGrouping { VAL_GROUPS_TOGETHER = 0, VAL_DATA_MULTIPLEXED = 1 };
enum ArrayLayout { VAL_GROUPS_AS_COLUMNS = 0, VAL_GROUPS_AS_ROWS = 1 };
enum FieldWidth { VAL_CONST_WIDTH = 0, VAL_SEP_BY_TAB = 1 };
// Writes numbers, one per line (one group), right-aligned in fields of the given width,
// lines ending in CR LF. A double is written as a plain decimal number with one
// decimal or more, the fewest that read back exactly; when that is wider than the
// field, with as many decimals as the field holds.
int ArrayToFile(const char* path, const void* array, int dataType, int numElements, int numGroups,
                int grouping, int layout, int widthKind, int fieldWidth, int fileType, int action);
// Reads up to numElements numbers separated by white space. Returns the count
// read (>= 0), or a negative error: file missing, a token that is no number,
// or a value that does not fit the element type (out of range, or a fraction for
// a whole-number type). On an error nothing is stored.
int FileToArray(const char* path, void* array, int dataType, int numElements, int numGroups, int grouping,
                int layout, int fileType);

// The longest line of text the program writes into one display (the status line).
constexpr int kStatusLineBytes = 200;

// Bounded snprintf.
template <typename... Args> int Fmt(char* buf, size_t size, const char* format, Args... args) {
    int n = std::snprintf(buf, size, format, args...);
    return n;
}
// The text Fmt makes of format and args, at most a status line long, handed to show.
template <typename... Args> void ShowFmt(void (*show)(const char*), const char* format, Args... args) {
    char text[kStatusLineBytes];
    Fmt(text, sizeof text, format, args...);
    show(text);
}

// ---------------------------------------------------------------------------
// Combo box history over a string control
int Combo_NewComboBox(int panel, int ctrl);
int Combo_DiscardComboBox(int panel, int ctrl);
int Combo_InsertComboItem(int panel, int ctrl, int index, const char* text);    // -1 appends
int Combo_DeleteComboItem(int panel, int ctrl, int index, int count);           // count -1: to the end
int Combo_GetIndexFromValue(int panel, int ctrl, int* index, const char* text); // -1 when absent
int Combo_GetValueFromIndex(int panel, int ctrl, int index, char* text, size_t size);
int Combo_GetComboAttribute(int panel, int ctrl, int attr, int* value);
int Combo_SetComboAttribute(int panel, int ctrl, int attr, int value);
