// SPDX-License-Identifier: GPL-3.0-or-later
// Callbacks of the main window's own buttons and of the passive child panels.
#include "shell/mainwindow.h"
#include "link/com232.h"
#include "live/acquisition.h"
#include "params/transfer.h"
#include "shell/connectpanel.h"
#include "shell/navigation.h"
#include "shell/statusline.h"
#include "ui/childpanels.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

struct ChartTraces {
    int ctrl;
    int traces;
};
// The DATAP charts whose traces a resize of the main window shows again.
const ChartTraces kDataCharts[] = {
    {DATAP_CHART_PROFILE, 1}, {DATAP_CHART_GF, 3},  {DATAP_CHART_INT, 3},
    {DATAP_CHART_NORM, 3},    {DATAP_CHART_RAW, 3},
};

constexpr int kTargetRam = 1;
constexpr int kTargetEeprom = 2;
constexpr int kTargetFile = 3;
constexpr int kQuestionBytes = 768;

// One of the three transfer toggles changed: on selects it, off falls back to RAM.
void SelectTarget(int target) {
    static const int kToggles[] = {MAINP_RAM, MAINP_EEPROM, MAINP_FILE};
    int on = 0;
    GetCtrlVal(hMAINP, kToggles[target - 1], &on);
    TransferTarget = on ? target : kTargetRam;
    for (int t = kTargetRam; t <= kTargetFile; ++t)
        SetCtrlVal(hMAINP, kToggles[t - 1], t == TransferTarget ? 1 : 0);
}

// Closing the window ends what runs and drops what was not sent: the operator
// is asked first when either would be lost. 1 when the program may end.
int MayEndProgram() {
    char names[kQuestionBytes / 2];
    const int edited = EditedFieldNames(names, sizeof names);
    const int busy = IsBusy() && !ConnectAttemptRunning; // an attempt to connect loses nothing
    if (!edited && !busy) return 1;
    char question[kQuestionBytes];
    int used = 0;
    if (busy)
        used += Fmt(question + used, sizeof question - used, "%s",
                    " An operation is still running: closing the window stops it. \n");
    if (edited)
        used += Fmt(question + used, sizeof question - used,
                    " These fields were edited and not sent: \n %s \n", names);
    if (used < static_cast<int>(sizeof question))
        Fmt(question + used, sizeof question - used, "%s", " \n End the program?");
    return ConfirmPopup("CONFIRM!", question);
}

} // namespace

void EndProgram() {
    RunFlag = 0;
    EndFlag = 1;
    QuitUserInterface(0);
}

int CBF_MAINP(int, int, int event, int, int) {
    if (event == EVENT_CLOSE) {
        if (!MayEndProgram()) return 0; // the window stays, the operation goes on
        EndProgram();
    } else if (event == EVENT_PANEL_SIZE) {
        for (const ChartTraces& c : kDataCharts)
            for (int t = 1; t <= c.traces; ++t)
                SetTraceAttribute(hDATAP, c.ctrl, t, ATTR_TRACE_VISIBLE, 1);
    }
    return 0;
}

// Closing an embedded child panel has no effect.
int CBF_PARAP(int, int, int, int, int) {
    return 0;
}
int CBF_TTP(int, int, int, int, int) {
    return 0;
}
int CBF_DATAP(int, int, int, int, int) {
    return 0;
}

int CBF_RECP(int, int, int event, int, int) {
    if (event == EVENT_CLOSE) StreamOff();
    return 0;
}

int CBF_ButtonPara(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ShowChildPanel(CHILD_PARAP, CHILD_RESTORE);
    return 0;
}

int CBF_ButtonTeachTable(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ShowChildPanel(CHILD_TTP, CHILD_RESTORE);
    return 0;
}

int CBF_SelectRAM(int, int, int event, int, int) {
    if (event == EVENT_VAL_CHANGED) SelectTarget(kTargetRam);
    return 0;
}

int CBF_SelectEEPROM(int, int, int event, int, int) {
    if (event == EVENT_VAL_CHANGED) SelectTarget(kTargetEeprom);
    return 0;
}

int CBF_SelectFILE(int, int, int event, int, int) {
    if (event == EVENT_VAL_CHANGED) SelectTarget(kTargetFile);
    return 0;
}

int CBF_ButtonMonitor(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        RunFlag = 0;
        DisplayPanel(hMONITORP);
        HidePanel(hMAINP);
    }
    return 0;
}
