// What the program does when the link reports an event: the status displays,
// the connection panel on a time-out, a popup when the server closes the
// connection or a serial port is refused for want of permission, and after an
// identification the sensor's parameters into the panels and ACCEPT enabled. A
// calibration's busy state and panel change go to the navigation.
#include "shell/reactions.h"

#include "calib/calib_state.h"
#include "link/com232.h"
#include "link/trace.h"
#include "shell/navigation.h"
#include "shell/paramview.h"
#include "shell/statusline.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kConnectionPanel = 1; // ShowChildPanel: INTERFACEP
constexpr int kNoRestore = 0;

// Writes text into the status displays of DATAP and INTERFACEP.
void ShowStatusOnPanels(const char* text) {
    SetCtrlVal(hDATAP, DATAP_STATUS, text);
    SetCtrlVal(hINTERFACEP, INTERFACEP_STATUS, text);
}

void ShowConnectionPanel() {
    ShowChildPanel(kConnectionPanel, kNoRestore);
}

void ReportClosedConnection() {
    MessagePopup("TCP Client", "Server has closed connection!");
}

void ReadSensorIntoPanels() {
    // The sensor's parameters and teach table into the panels.
    ReadParametersAtConnect();
    // A GET that ran into its time-out has shown the connection panel with ACCEPT
    // dimmed: the link did not work, so ACCEPT stays dimmed.
    if (LinkOk != 1) return;

    // ACCEPT and the baud-rate change need a sensor that has answered (they
    // come on once a busy state ends).
    AllowLinkSettings();
}

void ShowPermissionHint(const char* hint) {
    MessagePopup("ATTENTION!", hint);
}

// Bytes that were not the sensor's data answer were dropped: the operator
// sees how many since the loop started.
void ReportDroppedAnswers() {
    ShowStatusLineF("%lu answers dropped: not the sensor's answer to the request",
                    static_cast<unsigned long>(DroppedAnswers));
}

// The same words as when the trace file cannot be opened at start.
void ReportTraceFailed() {
    MessagePopup("ATTENTION!", " The trace file cannot be written. \n The program runs without a trace.");
}

void SetWaitCursorOn(int on) {
    SetWaitCursor(on);
}

} // namespace

void InstallProgramReactions() {
    LinkStatusReaction = ShowStatusOnPanels;
    LinkWaitCursorReaction = SetWaitCursorOn;
    LinkTimeoutReaction = ShowConnectionPanel;
    LinkClosedReaction = ReportClosedConnection;
    LinkIdentifiedReaction = ReadSensorIntoPanels;
    LinkPermissionReaction = ShowPermissionHint;
    LinkDroppedReaction = ReportDroppedAnswers;
    LinkTraceFailedReaction = ReportTraceFailed;
    CalibBusyReaction = SetBusy;
    CalibShowPanelReaction = ShowChildPanel;
}
