// SPDX-License-Identifier: GPL-3.0-or-later
// Callbacks of the monitor window.
#include "link/com232.h"
#include "live/acquisition.h"
#include "monrec/monitor.h"
#include "monrec/monrec_callbacks.h"
#include "monrec/monrec_program.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr int kTrendTrace = 1;

} // namespace

int CBF_MONITORP(int, int, int event, int, int) {
    if (event == EVENT_CLOSE) {
        RunFlag = 0;
        StreamOff();
        MonrecReturnToMainWindow();
    } else if (event == EVENT_PANEL_SIZE) {
        SetTraceAttribute(hMONITORP, MONITORP_CHART, kTrendTrace, ATTR_TRACE_VISIBLE, 1);
    }
    return 0;
}

int CBF_ButtonStartMonitor(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        MonrecSetBusy(1);
        RunMonitor();
        StreamOff();
        MonrecSetBusy(0);
    }
    return 0;
}

int CBF_ButtonStopMonitor(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) RunFlag = 0;
    return 0;
}

int CBF_ButtonMonitorReset(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ResetMonitor();
    return 0;
}

int CBF_ButtonMonitorGfBig(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) DisplayPanel(hGFPANEL);
    return 0;
}

int CBF_ButtonMonitorVecBig(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) DisplayPanel(hVECPANEL);
    return 0;
}

int CBF_EditTrendValues(int, int, int, int, int) {
    return 0;
}
int CBF_GraphMonitor(int, int, int, int, int) {
    return 0;
}
int CBF_DispGfTrend(int, int, int, int, int) {
    return 0;
}
int CBF_DispStdDev(int, int, int, int, int) {
    return 0;
}
int CBF_DispBad(int, int, int, int, int) {
    return 0;
}
