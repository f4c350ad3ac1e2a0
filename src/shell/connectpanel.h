// SPDX-License-Identifier: GPL-3.0-or-later
// The connection panel INTERFACEP: the interface fields, one connection
// attempt, the baud-rate change, and the panel side of the two settings files.
#pragma once

#include "link/connect.h"

// Sensor ID text of the ID field, copied into the ID displays of four panels.
extern char SensorId[kSensorIdMax + 1];

void LoadComSettings();
// Fills the COM selector (present devices first) and selects port number selected in it.
void FillComPortList(int selected);
int SaveComSettings(); // 1 when ComSettings.cfg was written
void LoadServerHistory();
int SaveServerHistory(); // 1 when IPComboBox.cfg was written
void ApplyLinkKindView();
void TryToConnect();
// 1 while a connection attempt runs: ending the program then loses nothing.
extern int ConnectAttemptRunning;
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
int CBF_SwitchReconnect(int panel, int control, int event, int eventData1, int eventData2);

// RECONNECT AUTOMATICALLY: its own one-line file in the data folder ("0" or "1").
extern char ReconnectSettingsPath[kPathBufferBytes];
void LoadReconnectSetting(); // into ReconnectEnabled and the switch; off without a file
int SaveReconnectSetting();  // 1 when written
int CBF_INTERFACEP(int panel, int control, int event, int eventData1, int eventData2);
