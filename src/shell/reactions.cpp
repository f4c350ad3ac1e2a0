// What the program does when the link reports an event: the status displays,
// the connection panel on a time-out, a popup when the server closes the
// connection or a serial port is refused for want of permission, and after an
// identification the sensor's parameters into the panels and ACCEPT enabled. A
// calibration's busy state and panel change go to the navigation.
#include "shell/reactions.h"

#include "calib/calib_state.h"
#include "link/com232.h"
#include "link/linkstate.h"
#include "live/livedisplay.h"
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

// Every change of the link's state: LINK STATUS and the connection panel's
// status show it in short, the status line in full. A time-out writes its
// "TIMEOUT" over the short form right after.
void ShowLinkState() {
    char text[kLinkStateTextBytes];
    LinkStateShortText(text, sizeof text);
    ShowStatusOnPanels(text);
    DescribeLinkState(text, sizeof text);
    ShowStatusLine(text);
    CheckLiveValuesAge(); // a lost link greys the values at once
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

void SetWaitCursorOn(int on) {
    SetWaitCursor(on);
}

} // namespace

void InstallProgramReactions() {
    LinkStatusReaction = ShowStatusOnPanels;
    LinkStateReaction = ShowLinkState;
    LinkWaitCursorReaction = SetWaitCursorOn;
    LinkTimeoutReaction = ShowConnectionPanel;
    LinkClosedReaction = ReportClosedConnection;
    LinkIdentifiedReaction = ReadSensorIntoPanels;
    LinkPermissionReaction = ShowPermissionHint;
    CalibBusyReaction = SetBusy;
    CalibShowPanelReaction = ShowChildPanel;
}
