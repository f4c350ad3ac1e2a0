// SPDX-License-Identifier: GPL-3.0-or-later
// Callbacks of the PARAP fields: each applies its rule on commit and explains
// itself on a right click.
#include "link/frame.h"
#include "params/params.h"
#include "shell/panelrules.h"
#include "shell/statusline.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr uint16_t kMinProfileRangePercent = 25;
constexpr uint16_t kMinAnalogRangeUnits = 10;
constexpr int kRowListBytes = 160; // 31 numbers and their separators
constexpr int kRowMessageBytes = 512;

constexpr const char* kProfileRangeNotice = " Notice:  \n The Profile range must be at least 25%.";
constexpr const char* kAnalogRangeNotice = "Notice:  \n Analog output range must be higher than 10 units.";

uint16_t FieldWord(int ctrl) {
    uint16_t value = 0;
    GetCtrlVal(hPARAP, ctrl, &value);
    return value;
}

// A range is too small when it is empty, reversed or narrower than minWidth.
bool RangeTooSmall(uint16_t begin, uint16_t end, uint16_t minWidth) {
    return begin >= end || end - begin < minWidth;
}

// The teach rows that hold values (a cell not 0), by No., ", " between them.
int TaughtRows(char* out, size_t size) {
    out[0] = '\0';
    int count = 0;
    size_t used = 0;
    for (int row = 1; row <= TeachRows; ++row) {
        bool taught = false;
        for (int column = 1; column <= TeachColumns; ++column) {
            double cell = 0.0;
            GetTableCellVal(hTTP, TTP_TABLE, MakePoint(column, row), &cell);
            taught = taught || cell != 0.0;
        }
        if (!taught) continue;
        if (used < size) used += Fmt(out + used, size - used, count == 0 ? "%d" : ", %d", row - 1);
        ++count;
    }
    return count;
}

const char* EvalModeName(int mode) {
    return mode == EvalGf ? "GF" : "NORM/INT";
}

// The cells keep their numbers when EVALMODE changes, but the sensor reads
// them in the new mode (a NORM of 833 becomes a GF of 833.0): the operator is
// told which rows were taught under the other mode.
void ReportRowsOfTheOtherMode(int before) {
    char rows[kRowListBytes];
    if (TaughtRows(rows, sizeof rows) == 0) return;
    const int now = FieldWord(PARAP_EVALMODE);
    char message[kRowMessageBytes];
    Fmt(message, sizeof message,
        " EVALMODE is now %s, but the teach table holds rows taught under %s: \n No. %s \n \n The sensor "
        "would read their numbers as %s values. \n Teach these rows again, or reset the table (RESET TABLE), "
        "before SEND.",
        EvalModeName(now), EvalModeName(before), rows, EvalModeName(now));
    MessagePopup("ATTENTION!", message);
}

// What every parameter field does last: on a commit the marks of the fields
// that differ from what was last sent or read.
int FinishFieldEvent(int event) {
    if (event == EVENT_COMMIT) MarkEditedParameters();
    return 0;
}

} // namespace

int CBF_EditPmode(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        int pmode = 0;
        GetCtrlVal(hPARAP, PARAP_PMODE, &pmode);
        SetCtrlAttribute(hPARAP, PARAP_POWER, ATTR_DIMMED, pmode == PmodeStat ? 0 : 1);
    }
    return FinishFieldEvent(event);
}

int CBF_ProfileBegEnd(int, int, int event, int, int) {
    if (event == EVENT_COMMIT &&
        RangeTooSmall(FieldWord(PARAP_PROFILEBEGIN), FieldWord(PARAP_PROFILEEND), kMinProfileRangePercent))
        MessagePopup("INFO!", kProfileRangeNotice);
    return FinishFieldEvent(event);
}

int CBF_AnaOutBegEnd(int, int, int event, int, int) {
    if (event == EVENT_COMMIT &&
        RangeTooSmall(FieldWord(PARAP_ANALOGBEGIN), FieldWord(PARAP_ANALOGEND), kMinAnalogRangeUnits))
        MessagePopup("INFO!", kAnalogRangeNotice);
    return FinishFieldEvent(event);
}

int CBF_EditMaxNo(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        CheckMaxVec();
        ColourTeachRows();
    }
    return FinishFieldEvent(event);
}

int CBF_EditDigitalOutmode(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) CheckMaxVec(); // the rows keep their colours
    return FinishFieldEvent(event);
}

int CBF_EditTrigger(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ApplyTriggerView();
    return FinishFieldEvent(event);
}

int CBF_Evalmode(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        const int before = ViewedEvalMode();
        ApplyEvalModeView();
        if (FieldWord(PARAP_EVALMODE) != before) ReportRowsOfTheOtherMode(before);
    }
    return FinishFieldEvent(event);
}

int CBF_ExternTeach(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ApplyExternTeachView();
    return FinishFieldEvent(event);
}

// Fields whose values are only read with the parameter set.
int CBF_SlidePower(int, int, int event, int, int) {
    return FinishFieldEvent(event);
}
int CBF_EditAverage(int, int, int event, int, int) {
    return FinishFieldEvent(event);
}
int CBF_EditHold(int, int, int event, int, int) {
    return FinishFieldEvent(event);
}
int CBF_EditIntlim(int, int, int event, int, int) {
    return FinishFieldEvent(event);
}
int CBF_EditBias(int, int, int event, int, int) {
    return FinishFieldEvent(event);
}
int CBF_EditStTrsh(int, int, int event, int, int) {
    return FinishFieldEvent(event);
}
// A teach cell typed in is marked as the parameter fields are.
int CBF_TeachTable(int, int, int event, int, int) {
    return FinishFieldEvent(event);
}
