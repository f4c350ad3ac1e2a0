// Callbacks of the monitor window.
#include "link/com232.h"
#include "live/acquisition.h"
#include "monrec/monitor.h"
#include "shell/callbacks.h"
#include "shell/helptexts.h"
#include "shell/navigation.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr int kTrendTrace = 1;

int HelpOnly(int event, const char* callback) {
    if (event == EVENT_RIGHT_CLICK) ShowHelpText(callback);
    return 0;
}
} // namespace

int CBF_MONITORP(int, int, int event, int, int) {
    if (event == EVENT_CLOSE) {
        RunFlag = 0;
        StreamOff();
        ReturnToMainWindow();
    } else if (event == EVENT_PANEL_SIZE) {
        SetTraceAttribute(hMONITORP, MONITORP_CHART, kTrendTrace, ATTR_TRACE_VISIBLE, 1);
    }
    return 0;
}

int CBF_ButtonStartMonitor(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        SetBusy(1);
        RunMonitor();
        StreamOff();
        SetBusy(0);
    }
    return HelpOnly(event, "CBF_ButtonStartMonitor");
}

int CBF_ButtonStopMonitor(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) RunFlag = 0;
    return HelpOnly(event, "CBF_ButtonStopMonitor");
}

int CBF_ButtonMonitorReset(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ResetMonitor();
    return HelpOnly(event, "CBF_ButtonMonitorReset");
}

int CBF_ButtonMonitorGfBig(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) DisplayPanel(hGFPANEL);
    return HelpOnly(event, "CBF_ButtonMonitorGfBig");
}

int CBF_ButtonMonitorVecBig(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) DisplayPanel(hVECPANEL);
    return HelpOnly(event, "CBF_ButtonMonitorVecBig");
}

int CBF_EditTrendValues(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_EditTrendValues");
}
int CBF_GraphMonitor(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_GraphMonitor");
}
int CBF_DispGfTrend(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispGfTrend");
}
int CBF_DispStdDev(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispStdDev");
}
int CBF_DispBad(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispBad");
}
