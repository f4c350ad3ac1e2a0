// SPDX-License-Identifier: GPL-3.0-or-later
// The connect procedure of the connection panel: the interface fields, one
// connection attempt, the baud-rate change, and the panel side of the two
// settings files.
#include "shell/connectpanel.h"

#include <cstring>

#include "link/com232.h"
#include "link/frame.h"
#include "link/linkstate.h"
#include "link/reconnect.h"
#include "params/params.h"
#include "shell/paramview.h"
#include "shell/statusline.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/ui.h"

namespace {

constexpr int kBaudAckWords = 3;      // mark, command and the new baud code come back
constexpr int kUnreadNamesBytes = 64; // the five field names of ComSettings.cfg and their commas

// A settings file that is there but cannot be taken whole is never passed over in
// silence, and never holds the start at a box: an unattended start goes on to
// connect with what could be read, and the status line and the event log say so.
void ReportUnreadComSettings() {
    char names[kUnreadNamesBytes];
    if (ComSettingsUnreadNames(names, sizeof names) == kSettingsLines)
        ShowStatusLine("ComSettings.cfg could not be read: the default settings are used; "
                       "the file is kept until ACCEPT stores new settings");
    else
        ShowStatusLineF("ComSettings.cfg could not be read whole: defaults for %s; "
                        "the file is kept until ACCEPT stores new settings",
                        names);
}

void ReportUnreadServerHistory() {
    ShowStatusLineF("IPComboBox.cfg could not be read whole: %d server names taken; "
                    "the file is kept until a server name is entered",
                    static_cast<int>(ServerHistoryCount));
}

// The interface fields into the connection settings.
void ReadInterfaceFields() {
    GetCtrlVal(hINTERFACEP, INTERFACEP_PROTOCOL, &LinkKind);
    GetCtrlVal(hINTERFACEP, INTERFACEP_COMPORT, &ComPort);
    GetCtrlVal(hINTERFACEP, INTERFACEP_BAUDRATE, &BaudCode);
    GetCtrlVal(hINTERFACEP, INTERFACEP_SERVER, ServerName);
    GetCtrlVal(hINTERFACEP, INTERFACEP_PORT, PortText);
}

// The status line after a connection attempt, with what the status display shows.
void ReportConnect(int opened) {
    const char* shown = IdentShown; // what the status display shows once the sensor answered
    if (!opened || LinkOk != 1)
        ShowStatusLineF("Connection failed: %s", LinkCauseText(LinkFailureCause()));
    else if (KeepPanelsAtConnect)
        ShowStatusLineF("Connected: %s, the panels kept as they were", shown);
    else if (ParameterAnswersTaken == 0)
        ShowStatusLineF("Connected: %s, no parameters received", shown);
    else
        ShowStatusLineF("Connected: %s, parameters read from RAM", shown);
}

void ShowServerField(int visible) {
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_SERVER, ATTR_VISIBLE, visible);
    Combo_SetComboAttribute(hINTERFACEP, INTERFACEP_SERVER, ATTR_COMBO_VISIBLE, visible);
}

} // namespace

char SensorId[kSensorIdMax + 1];
char ReconnectSettingsPath[kPathBufferBytes];

void LoadReconnectSetting() {
    ReconnectEnabled = 0;
    const int file = ReconnectSettingsPath[0]
                         ? OpenFile(ReconnectSettingsPath, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII)
                         : -1;
    if (file >= 0) {
        char line[kSettingsNumberLineMax + 1] = "";
        if (ReadLine(file, line, kSettingsNumberLineMax) >= 0)
            ReconnectEnabled = LeadingDigitsValue16(line) == 1 ? 1 : 0;
        CloseFile(file);
    }
    SetCtrlVal(hINTERFACEP, INTERFACEP_RECONNECT, static_cast<int>(ReconnectEnabled));
}

int SaveReconnectSetting() {
    if (ReconnectSettingsPath[0] == '\0') return 0;
    // Replaced whole, as every settings file: a full disk or an end in the middle
    // leaves the old setting, never an empty file.
    const char* text = ReconnectEnabled ? "1\r\n" : "0\r\n";
    return WriteWholeFile(ReconnectSettingsPath, text, static_cast<long>(std::strlen(text))) == 0 ? 1 : 0;
}

void LoadComSettings() {
    int shown = 0;
    GetCtrlVal(hINTERFACEP, INTERFACEP_COMPORT, &shown);
    const int read = ReadComSettingsFile();
    FillComPortList(ComSettingsUnread & kSettingsLineComPort ? shown : ComPort);
    // The fields whose lines were not taken keep what the resource file made them.
    const uint16_t unread = ComSettingsUnread;
    if (!(unread & kSettingsLineLinkKind))
        SetCtrlVal(hINTERFACEP, INTERFACEP_PROTOCOL, static_cast<int>(LinkKind));
    if (!(unread & kSettingsLineComPort))
        SetCtrlVal(hINTERFACEP, INTERFACEP_COMPORT, static_cast<int>(ComPort));
    if (!(unread & kSettingsLineBaudCode))
        SetCtrlVal(hINTERFACEP, INTERFACEP_BAUDRATE, static_cast<int>(BaudCode));
    if (!(unread & kSettingsLineServer)) SetCtrlVal(hINTERFACEP, INTERFACEP_SERVER, ServerName);
    if (!(unread & kSettingsLinePortText)) SetCtrlVal(hINTERFACEP, INTERFACEP_PORT, PortText);
    if (read < 0) ReportUnreadComSettings();
}

int SaveComSettings() {
    ReadInterfaceFields();
    return WriteComSettingsFile() == 0 ? 1 : 0;
}

void LoadServerHistory() {
    const int read = ReadServerHistoryFile();
    Combo_DeleteComboItem(hINTERFACEP, INTERFACEP_SERVER, 0, -1);
    for (int32_t i = 0; i < ServerHistoryCount; ++i)
        Combo_InsertComboItem(hINTERFACEP, INTERFACEP_SERVER, -1, ServerHistory[i]);
    if (read < 0) ReportUnreadServerHistory();
}

int SaveServerHistory() {
    GetCtrlVal(hINTERFACEP, INTERFACEP_SERVER, ServerName);
    AddToServerHistory(ServerName);

    // the combo box shows the same list: the item moves to the top, the oldest falls off
    const char* item = ServerHistory[0];
    int index = -1;
    Combo_GetIndexFromValue(hINTERFACEP, INTERFACEP_SERVER, &index, item);
    if (index >= 0) Combo_DeleteComboItem(hINTERFACEP, INTERFACEP_SERVER, index, 1);
    Combo_InsertComboItem(hINTERFACEP, INTERFACEP_SERVER, 0, item);
    int count = 0;
    Combo_GetComboAttribute(hINTERFACEP, INTERFACEP_SERVER, ATTR_COMBO_NUM_ITEMS, &count);
    if (count > kHistoryMaxItems) Combo_DeleteComboItem(hINTERFACEP, INTERFACEP_SERVER, kHistoryMaxItems, -1);

    return WriteServerHistoryFile() == 0 ? 1 : 0;
}

void ApplyLinkKindView() {
    GetCtrlVal(hINTERFACEP, INTERFACEP_PROTOCOL, &LinkKind);
    if (LinkKind != kLinkKindRs232 && LinkKind != kLinkKindTcp) return;
    int serial = LinkKind == kLinkKindRs232 ? 1 : 0;
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_COMPORT, ATTR_VISIBLE, serial);
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_BAUDRATE, ATTR_VISIBLE, serial);
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_VISIBLE, serial);
    ShowServerField(1 - serial);
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_PORT, ATTR_VISIBLE, 1 - serial);
}

int ConnectAttemptRunning = 0;

void TryToConnect() {
    ConnectAttemptRunning = 1;
    CloseCom(ComPort);
    ShowLinkStatus("TRY");
    ReadInterfaceFields();
    ProcessSystemEvents(); // let "TRY" be drawn

    SetCtrlVal(hDATAP, DATAP_COMPORT, static_cast<int>(ComPort));
    SetCtrlVal(hDATAP, DATAP_SERVER, ServerName);
    TcpPort = LeadingDigitsValue32(PortText);

    int opened = 0;
    if (LinkKind == kLinkKindRs232) {
        SetCtrlAttribute(hDATAP, DATAP_COMPORT, ATTR_VISIBLE, 1);
        SetCtrlAttribute(hDATAP, DATAP_SERVER, ATTR_VISIBLE, 0);
        OpenSerialPort();
        opened = OpenResult >= 0;
    } else if (LinkKind == kLinkKindTcp) {
        SetCtrlAttribute(hDATAP, DATAP_COMPORT, ATTR_VISIBLE, 0);
        SetCtrlAttribute(hDATAP, DATAP_SERVER, ATTR_VISIBLE, 1);
        ConnectTcp();
        opened = OpenResult >= 0;
    }
    if (opened)
        IdentifySensor();
    else
        LinkTimeout(); // replaces the open error's text by "TIMEOUT"
    ReportConnect(opened);
    ConnectAttemptRunning = 0;
}

void ChangeSensorBaudRate() {
    const uint16_t inUse = BaudCode; // port and sensor run at it until the sensor acknowledges
    GetCtrlVal(hINTERFACEP, INTERFACEP_BAUDRATE, &BaudCode);
    SetCtrlVal(hINTERFACEP, INTERFACEP_STATUS, "Try to change Baudrate!");
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
    BuildRequest(kCmdChangeBaud, BaudCode, 0, 0);
    ComWrt(ComPort, TxFrame, kFrameBytes);
    AwaitAcknowledge(kBaudAckWords);
    if (LinkOk != 1) {
        // the time-out reaction has run; the selector shows the rate still in use
        BaudCode = inUse;
        SetCtrlVal(hINTERFACEP, INTERFACEP_BAUDRATE, static_cast<int>(BaudCode));
        return;
    }

    SetCtrlVal(hINTERFACEP, INTERFACEP_STATUS, "Success!");
    ProcessSystemEvents(); // let "Success!" be drawn before the new attempt says "TRY"
    OpenSerialPort();      // the sensor talks at the new rate from now on
    TryToConnect();
    if (LinkOk == 1) MessagePopup("INFO!", "Success! \n\nConfirme new Baudrate \nwith EEPROM and SEND.");
}
