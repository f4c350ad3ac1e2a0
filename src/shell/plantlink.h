// SPDX-License-Identifier: GPL-3.0-or-later
// The plant link panel (PLANTP): every frame the program shows published on an MQTT
// broker, and a Modbus TCP server of the last frame, each off until the operator
// switches it on. Its settings are kept in the data folder (PlantLink.cfg), the
// password never: only the path of the file that holds it.
#pragma once

#include "link/connect.h" // kPathBufferBytes

extern char PlantSettingsPath[kPathBufferBytes];

// At start-up: the settings onto the panel, and what was on is started again.
void LoadPlantLink();
// At the end: "offline" on the status topic, the server closed.
void StopPlantLink();
// The state line of the panel: "MQTT connected, 0 queued, 0 dropped", ...
void ShowPlantState();

int CBF_ButtonPlantLink(int panel, int control, int event, int eventData1, int eventData2);
int CBF_PLANTP(int panel, int control, int event, int eventData1, int eventData2);
int CBF_SwitchPublish(int panel, int control, int event, int eventData1, int eventData2);
int CBF_SwitchModbus(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonPlantApply(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonClosePlantLink(int panel, int control, int event, int eventData1, int eventData2);
