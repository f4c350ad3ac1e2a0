// SPDX-License-Identifier: GPL-3.0-or-later
// TEACH DATA TO and RESET TABLE write the teach table of TTP; the sensor gets
// it with the next parameter transfer.
#include "live/teach.h"

#include "live/live_callbacks.h"
#include "live/live_program.h"
#include "ui/panels.h"
#include "ui/ui.h"

void TeachCurrentValues() {
    int pmode = 0;
    int trigger = 0;
    int evalMode = 0;
    uint16_t no = 0;
    GetCtrlVal(hPARAP, PARAP_PMODE, &pmode);
    GetCtrlVal(hTTP, TTP_NO, &no);
    GetCtrlVal(hPARAP, PARAP_TRIGGER, &trigger);
    GetCtrlVal(hPARAP, PARAP_EVALMODE, &evalMode);
    const int row = no + 1;

    TeachRowPlan plan;
    if (!PlanTeachRow(evalMode, pmode, trigger, MeasuredValues, &plan)) return;
    for (int i = 0; i < plan.count; ++i)
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(plan.column[i], row), plan.value[i]);
    LiveTeachTableChanged(); // the row is marked until it is sent

    int autoIncrement = 0;
    GetCtrlVal(hTTP, TTP_AUTOINC, &autoIncrement);
    SetCtrlVal(hTTP, TTP_NO, static_cast<unsigned>(NextTeachNo(no, autoIncrement)));
}

void ResetTeachTable() {
    for (int row = 1; row <= TeachRows; ++row)
        for (int column = 1; column <= TeachColumns; ++column)
            SetTableCellVal(hTTP, TTP_TABLE, MakePoint(column, row), 0.0);
    SetCtrlVal(hTTP, TTP_NO, 0u);
    LiveTeachTableChanged();
}

int CBF_ButtonTeachDataTo(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) TeachCurrentValues();
    return 0;
}

int CBF_ButtonResetTable(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        if (ConfirmPopup("CONFIRM!",
                         " RESET TABLE sets every cell of the teach table to 0. \n Reset the table?"))
            ResetTeachTable();
    }
    return 0;
}

// No.: and the auto-increment switch are read when TEACH DATA TO runs.
int CBF_EditNo(int, int, int, int, int) {
    return 0;
}

int CBF_RadioInc(int, int, int, int, int) {
    return 0;
}
