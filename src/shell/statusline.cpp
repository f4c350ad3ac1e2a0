// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/statusline.h"

#include <cstdint>

#include "params/paramrange.h"
#include "params/params.h"
#include "shell/eventlog.h"
#include "shell/paramview.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kMarkBackground = 0xFFE27A; // an edited field that was not sent
constexpr int kMarkText = 0x0030B0;
constexpr int kShownTextBytes = 64;

uint16_t gTransferred[ParamWords]; // the words as last sent or read
int gHaveTransferred = 0;
int gMarked[ParamWords];
int gPlainBackground[ParamWords];
int gPlainText[ParamWords];
int gHavePlain = 0;
double gTransferredCells[TeachRows][TeachColumns]; // the teach cells as last sent or read
int gCellMarked[TeachRows][TeachColumns];

uint16_t ShownWord(int w) {
    uint16_t word = 0;
    char text[kShownTextBytes];
    ShownParameterWord(w, &word, text, sizeof text);
    return word;
}

void Mark(int w, int on) {
    // The plain colours of all fields are read once, before the first mark is set; read later, a
    // mark colour could be kept as the plain one.
    if (!gHavePlain) {
        for (int i = 0; i < ParamWords; ++i) {
            GetCtrlAttribute(hPARAP, ParameterCtrl(i), ATTR_TEXT_BGCOLOR, &gPlainBackground[i]);
            GetCtrlAttribute(hPARAP, ParameterCtrl(i), ATTR_TEXT_COLOR, &gPlainText[i]);
        }
        gHavePlain = 1;
    }
    if (gMarked[w] == on) return;
    gMarked[w] = on;
    SetCtrlAttribute(hPARAP, ParameterCtrl(w), ATTR_TEXT_BGCOLOR, on ? kMarkBackground : gPlainBackground[w]);
    SetCtrlAttribute(hPARAP, ParameterCtrl(w), ATTR_TEXT_COLOR, on ? kMarkText : gPlainText[w]);
}

double ShownCell(int row, int column) {
    double cell = 0.0;
    GetTableCellVal(hTTP, TTP_TABLE, MakePoint(column + 1, row + 1), &cell);
    return cell;
}

// A teach cell carries the mark of the parameter fields; unmarked it has the
// table's own colours again (its alternating rows).
void MarkCell(int row, int column, int on) {
    if (gCellMarked[row][column] == on) return;
    gCellMarked[row][column] = on;
    const Point cell = MakePoint(column + 1, row + 1);
    SetTableCellAttribute(hTTP, TTP_TABLE, cell, ATTR_TEXT_BGCOLOR, on ? kMarkBackground : VAL_TRANSPARENT);
    SetTableCellAttribute(hTTP, TTP_TABLE, cell, ATTR_TEXT_COLOR, on ? kMarkText : VAL_TRANSPARENT);
}

// The parameter words, and the teach rows before `rows`, now hold on the sensor
// what the panels show.
void NoteTransferred(int words, int rows) {
    for (int w = 0; w < ParamWords && words; ++w) {
        gTransferred[w] = ShownWord(w);
        Mark(w, 0);
    }
    for (int r = 0; r < rows && r < TeachRows; ++r)
        for (int c = 0; c < TeachColumns; ++c) {
            gTransferredCells[r][c] = ShownCell(r, c);
            MarkCell(r, c, 0);
        }
}

} // namespace

void ShowStatusLineUnlogged(const char* text) {
    char line[kStatusLineBytes + kEventLineBytes];
    const char* warning = EventLogWarning(); // kept until the log is written again
    Fmt(line, sizeof line, "%s %s%s%s", text, TimeStr(), warning[0] ? " | " : "", warning);
    SetCtrlVal(hMAINP, MAINP_STATUSLINE, line);
}

void ShowStatusLine(const char* text) {
    LogEvent(text); // what the status line says is what happened
    ShowStatusLineUnlogged(text);
}

void NoteParametersTransferred() {
    NoteTransferred(1, TeachRows);
    gHaveTransferred = 1;
}

void NoteParametersConfirmed(int32_t confirmedRows) {
    if (!gHaveTransferred || confirmedRows < 0) return;
    NoteTransferred(1, confirmedRows);
}

void MarkEditedParameters() {
    if (!gHaveTransferred) NoteParametersTransferred(); // nothing sent or read yet: the start values
    for (int w = 0; w < ParamWords; ++w)
        Mark(w, ShownWord(w) != gTransferred[w] ? 1 : 0);
    for (int r = 0; r < TeachRows; ++r)
        for (int c = 0; c < TeachColumns; ++c)
            MarkCell(r, c, ShownCell(r, c) != gTransferredCells[r][c] ? 1 : 0);
}

int ParameterFieldMarked(int w) {
    return w >= 0 && w < ParamWords ? gMarked[w] : 0;
}

int TeachCellMarked(int row, int column) {
    return row >= 0 && row < TeachRows && column >= 0 && column < TeachColumns ? gCellMarked[row][column] : 0;
}

int EditedFieldNames(char* out, size_t size) {
    if (size == 0) return 0;
    out[0] = '\0';
    int count = 0;
    size_t used = 0;
    auto add = [&](const char* format, auto value) {
        if (used < size) used += static_cast<size_t>(Fmt(out + used, size - used, format, value));
    };
    for (int w = 0; w < ParamWords; ++w) {
        if (!gMarked[w]) continue;
        add(count == 0 ? "%s" : ", %s", ParamRanges[w].name);
        ++count;
    }
    // The teach rows by their No., as the table numbers them.
    int rows = 0;
    for (int r = 0; r < TeachRows; ++r) {
        bool marked = false;
        for (int c = 0; c < TeachColumns; ++c)
            marked = marked || gCellMarked[r][c];
        if (!marked) continue;
        if (rows == 0) add("%s", count == 0 ? "TEACH TABLE No. " : ", TEACH TABLE No. ");
        add(rows == 0 ? "%d" : ", %d", r);
        ++rows;
        ++count;
    }
    return count;
}
