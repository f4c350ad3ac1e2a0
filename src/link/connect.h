// Connection settings, the server history and the connect procedure of the
// connection panel INTERFACEP.
#pragma once

#include <cstdint>

#include "link/com232.h"
#include "shell/paths.h" // ComSettingsPath, ServerHistoryPath

// Limits of the settings texts, in characters (without the terminating zero).
constexpr int kSettingsNumberLineMax = 100;          // lines 1 to 3 of ComSettings.cfg
constexpr int kServerLineMax = kServerNameBytes - 1; // line 4 of ComSettings.cfg
constexpr int kPortTextMax = 31;                     // line 5 of ComSettings.cfg, the port-number field
constexpr int kServerNameMax = 99;                   // a server name in the history
constexpr int kHistoryRecordBytes = 100;             // one record of IPComboBox.cfg before its line end
constexpr int kHistoryMaxItems = 10;
constexpr int kSensorIdMax = 111;
// TCP port number as typed; TcpPort takes its value at each connection attempt.
extern char PortText[kPortTextMax + 1];

// The server combo box's items, most recent first, no two equal (unless a damaged
// history file brought duplicates in).
extern char ServerHistory[kHistoryMaxItems][kServerNameMax + 1];
extern int32_t ServerHistoryCount;

// Sensor ID text of the ID field, copied into the ID displays of four panels.
extern char SensorId[kSensorIdMax + 1];

// --- files (no panels involved) ---------------------------------------------
// Value of the leading decimal digits of text, 0 when there are none.
uint16_t LeadingDigitsValue16(const char* text); // low 16 bits of the value
int32_t LeadingDigitsValue32(const char* text);  // held at INT32_MAX when larger
// Reads ComSettings.cfg into LinkKind, ComPort, BaudCode, ServerName and PortText.
// Returns 1 when the file was read; 0 when there is none (or it cannot be opened):
// then LinkKind 0, ComPort 1 and BaudCode 1, the texts unchanged.
int ReadComSettingsFile();
// Writes the five lines from the globals. Returns 0, or -1 when the file cannot be
// written (nothing else happens then).
int WriteComSettingsFile();
// Puts name (cut at kServerNameMax) on top of ServerHistory: an equal item moves up,
// the list keeps at most kHistoryMaxItems.
void AddToServerHistory(const char* name);
// Replaces ServerHistory by the records of IPComboBox.cfg (at most kHistoryMaxItems).
void ReadServerHistoryFile();
// Rewrites IPComboBox.cfg from ServerHistory. Returns 0 or -1 (not written).
int WriteServerHistoryFile();

// --- the connection panel ---------------------------------------------------
void LoadComSettings();
// Fills the COM selector (present devices first) and selects port number selected in it.
void FillComPortList(int selected);
int SaveComSettings(); // 1 when ComSettings.cfg was written
void LoadServerHistory();
int SaveServerHistory(); // 1 when IPComboBox.cfg was written
void ApplyLinkKindView();
void TryToConnect();
void ChangeSensorBaudRate();

int CBF_ButtonConnect(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonTryToConnect(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonAccept(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonChangeBaudrate(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditCommunicationProtocol(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditSelectComPort(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditSelectBaudrate(int panel, int control, int event, int eventData1, int eventData2);
int CBF_StringIpAdress(int panel, int control, int event, int eventData1, int eventData2);
int CBF_StringPortNumber(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditID(int panel, int control, int event, int eventData1, int eventData2);
int CBF_INTERFACEP(int panel, int control, int event, int eventData1, int eventData2);
