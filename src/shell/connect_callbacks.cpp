// SPDX-License-Identifier: GPL-3.0-or-later
// Callbacks of the connection panel INTERFACEP and of the connection button.
#include <cstring>

#include "link/com232.h"
#include "shell/connectpanel.h"
#include "shell/eventlog.h"

#include "link/reconnect.h"
#include "shell/navigation.h"
#include "shell/paramview.h"
#include "ui/childpanels.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr const char* kAttention = "ATTENTION!";
constexpr const char* kSettingsNotSavedText = "Connection settings could not be saved to ComSettings.cfg! \n"
                                              "They are used only until the program ends.";
constexpr const char* kServersNotSavedText = "Server list could not be saved to IPComboBox.cfg! \n"
                                             "It is kept only until the program ends.";

// ACCEPT (and the baud-rate change) wait for the next successful identification.
void DimAccept() {
    DimLinkSetting(INTERFACEP_ACCEPT);
}
void DimBaudChange() {
    DimLinkSetting(INTERFACEP_CHANGEBAUD);
}

} // namespace

int CBF_ButtonConnect(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        RunFlag = 0;
        int port = ComPort;
        GetCtrlVal(hINTERFACEP, INTERFACEP_COMPORT, &port);
        FillComPortList(port); // a device plugged in since shows now
        ShowChildPanel(CHILD_INTERFACEP, CHILD_RESTORE);
        NoteEventsRead(); // the events box is in front of the operator now
    }
    return 0;
}

int CBF_ButtonTryToConnect(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        // The answer must be in KeepPanelsAtConnect before the attempt starts, since ReportConnect
        // words its status line by it.
        KeepPanelsAtConnect = AskReplaceEditedFields() ? 0 : 1;
        SetBusy(1);
        TryToConnect();
        SetBusy(0);
        // Cleared again so that the choice holds for this one attempt only.
        KeepPanelsAtConnect = 0;
    }
    return 0;
}

// SaveComSettings reads the fields into the connection settings before it writes the file, so the
// new values are in use even when the write fails.
int CBF_ButtonAccept(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        // The connection panel stays up when the settings were not stored.
        if (SaveComSettings())
            ShowChildPanel(CHILD_PARAP, CHILD_NO_RESTORE);
        else
            MessagePopup(kAttention, kSettingsNotSavedText);
    }
    return 0;
}

int CBF_ButtonChangeBaudrate(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        KeepPanelsAtConnect = AskReplaceEditedFields() ? 0 : 1; // the new rate ends in a connect
        SetBusy(1);
        // Both are dimmed before the change, not after it: ChangeSensorBaudRate ends in
        // TryToConnect, and dimming afterwards would undo what a successful identification
        // released.
        DimAccept();
        DimBaudChange();
        ChangeSensorBaudRate();
        SetBusy(0);
        KeepPanelsAtConnect = 0;
    }
    return 0;
}

int CBF_EditCommunicationProtocol(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        // Takes the new kind into LinkKind at once and swaps the serial fields for the server
        // fields, or back; the link itself is opened only by the next connection attempt.
        ApplyLinkKindView();
        DimAccept();
        DimBaudChange();
    }
    return 0;
}

// ComPort keeps the old number until the fields are read again, so a baud-rate change sent now
// would go to another port than the one shown.
int CBF_EditSelectComPort(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        DimAccept();
        DimBaudChange();
    }
    return 0;
}

// The new rate is sent over the link that still runs at the old one, so the
// baud-rate change stays as it was.
int CBF_EditSelectBaudrate(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) DimAccept();
    return 0;
}

int CBF_StringIpAdress(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        DimAccept();
        // The name is already at the top of the list and of the combo box when the file is
        // written, so a failure costs only the stored copy.
        if (!SaveServerHistory()) MessagePopup(kAttention, kServersNotSavedText);
    }
    return 0;
}

int CBF_StringPortNumber(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) DimAccept();
    return 0;
}

// SensorId is the one copy of the text; the four other panels are refreshed from it on each
// commit.
int CBF_EditID(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        GetCtrlVal(hINTERFACEP, INTERFACEP_ID, SensorId);
        SetCtrlVal(hGFPANEL, GFPANEL_ID, SensorId);
        SetCtrlVal(hVECPANEL, VECPANEL_ID, SensorId);
        SetCtrlVal(hRECP, RECP_ID, SensorId);
        SetCtrlVal(hMONITORP, MONITORP_ID, SensorId);
    }
    return 0;
}

int CBF_SwitchReconnect(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        int on = 0;
        GetCtrlVal(hINTERFACEP, INTERFACEP_RECONNECT, &on);
        // Any nonzero switch value becomes 1, which SaveReconnectSetting writes as "1" and
        // LoadReconnectSetting takes as on.
        ReconnectEnabled = on ? 1 : 0;
        if (!SaveReconnectSetting())
            MessagePopup("ATTENTION!", "The reconnect setting could not be saved! \n"
                                       "It is used only until the program ends.");
    }
    return 0;
}

// The panel's own events need no action; the work is done in the callbacks of its controls.
int CBF_INTERFACEP(int, int, int, int, int) {
    return 0;
}
