// SPDX-License-Identifier: GPL-3.0-or-later
// What the program does when the link reports an event: the status displays,
// the connection panel on a time-out, a popup when the server closes the
// connection or a serial port is refused for want of permission, and after an
// identification the sensor's parameters into the panels and ACCEPT enabled.
// What the live data, a calibration, the monitor and the recorder ask of the
// program (the busy state, a panel change, the parameter panels, the status
// line) goes to the navigation, the parameter view and the status line.
#include "shell/reactions.h"

#include "shell/eventlog.h"

#include <cstdio>
#include <cstring>

#include "calib/calib_state.h"
#include "link/com232.h"
#include "link/frame.h"
#include "link/linkstate.h"
#include "link/reconnect.h"
#include "link/trace.h"
#include "live/live_program.h"
#include "live/livedisplay.h"
#include "monrec/monrec_program.h"
#include "params/params.h"
#include "params/transfer.h"
#include "shell/chartorigin.h"
#include "shell/connectpanel.h"
#include "shell/navigation.h"
#include "shell/paramview.h"
#include "shell/statusline.h"
#include "ui/childpanels.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kShownWordBytes = 64;
constexpr int kTraceNameShown = 200; // characters of the trace file's name in its message
constexpr int kTraceMessageBytes = 400;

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
    // One event, one line: a loss goes into the event log once, not again as each
    // part of the link notes it, nor with the attempts to find the sensor again
    // (the status line counts them) or when they are given up; what they found is
    // a line of its own. The operator's connect attempt says its outcome itself.
    static double loggedLossS = -1.0;
    static char logged[kLinkStateTextBytes];
    int log = 0;
    if (LinkState == LINK_LOST || LinkState == LINK_RECONNECTING) {
        log = LinkState == LINK_LOST && LinkStateSinceS != loggedLossS;
        if (log) loggedLossS = LinkStateSinceS;
    } else {
        log = !ConnectAttemptRunning && std::strcmp(text, logged) != 0;
    }
    std::memcpy(logged, text, sizeof logged);
    if (log)
        ShowStatusLine(text);
    else
        ShowStatusLineUnlogged(text);
    CheckLiveValuesAge(); // a lost link greys the values at once
}

void ShowConnectionPanel() {
    ShowChildPanel(CHILD_INTERFACEP, CHILD_NO_RESTORE);
}

void ReportClosedConnection() {
    // A run that finds the sensor again by itself is not held up by a box.
    if (ReconnectEnabled && RunFlag == 1) return;
    MessagePopup("TCP Client", "Server has closed connection!");
}

// After a reconnect: the sensor may have restarted with what its EEPROM held.
// Its RAM parameters are read and compared with the panels, which are not
// changed; the operator is told which words differ.
void CompareSensorWithPanels() {
    uint16_t kept[ParamWords];
    std::memcpy(kept, ParameterSet, sizeof kept);
    const int32_t taken = ParameterAnswersTaken;
    ParameterAnswersTaken = 0;
    BuildRequest(kCmdReadParameters, 0, 0, 0);
    ReadBackTransaction();
    char line[kStatusLineBytes];
    int used = Fmt(line, sizeof line, "%s", "Reconnected; the sensor's RAM differs from the panels in:");
    const int head = used;
    if (LinkOk == 1 && ParameterAnswersTaken > 0) {
        for (int w = 0; w < ParamWords; ++w) {
            uint16_t shown = 0;
            char text[kShownWordBytes];
            ShownParameterWord(w, &shown, text, sizeof text);
            if (shown != ParameterSet[w] && used < static_cast<int>(sizeof line))
                used += Fmt(line + used, sizeof line - used, " %s", ParameterCaption(w));
        }
    }
    std::memcpy(ParameterSet, kept, sizeof kept);
    ParameterAnswersTaken = taken;
    if (used > head) ShowStatusLine(line); // and so into the event log
}

void ReportOtherSensor(const char* lost, const char* found) {
    char text[kStatusLineBytes];
    Fmt(text, sizeof text, " Another sensor answered: %s \n (lost: %s). \n The run is stopped. ", found,
        lost);
    RunFlag = 0;
    MessagePopup("ATTENTION!", text);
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
// sees how many since the loop started. Only the first drop of a loop goes into
// the event log: on a noisy line drops come with many frames a second, and a
// file write for each would sit in the measuring loop; the status line counts on.
void ReportDroppedAnswers() {
    char text[kStatusLineBytes];
    Fmt(text, sizeof text, "%lu answers dropped: not the sensor's answer to the request",
        static_cast<unsigned long>(DroppedAnswers));
    if (DroppedAnswers == 1)
        ShowStatusLine(text);
    else
        ShowStatusLineUnlogged(text);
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
    LinkReconnectedReaction = CompareSensorWithPanels;
    LinkOtherSensorReaction = ReportOtherSensor;
    LinkIdentifiedReaction = ReadSensorIntoPanels;
    LinkPermissionReaction = ShowPermissionHint;
    LinkDroppedReaction = ReportDroppedAnswers;
    LinkTraceFailedReaction = ReportTraceFailed;
    CalibBusyReaction = SetBusy;
    CalibShowPanelReaction = ShowChildPanel;
    CalibReadPanelsReaction = ReadParameterPanels;
    CalibShowPanelsReaction = ShowParameterPanels;
    CalibStatusReaction = ShowStatusLine;
    LiveBusyReaction = SetBusy;
    LiveTeachTableReaction = MarkEditedParameters;
    MonrecBusyReaction = SetBusy;
    MonrecShowPanelReaction = ShowChildPanel;
    MonrecReturnReaction = ReturnToMainWindow;
    MonrecStatusReaction = ShowStatusLine;
    MonrecEventReaction = LogEvent;
    MonrecStatusUnloggedReaction = ShowStatusLineUnlogged;
    SetChartOriginReader(DescribeChartOrigin);
}

void ReportTraceFailed() {
    char text[kTraceMessageBytes];
    std::snprintf(text, sizeof text,
                  " The trace file %.*s cannot be written: %s. \n The program runs without a trace.",
                  kTraceNameShown, LinkTracePath, std::strerror(LinkTraceError));
    MessagePopup("ATTENTION!", text);
}
