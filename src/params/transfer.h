// Moving the parameter set between the panels and the sensor's RAM or EEPROM
// or a parameter file.
#pragma once

#include <cstdint>

constexpr uint16_t TargetRam = 1;
constexpr uint16_t TargetEeprom = 2;
constexpr uint16_t TargetFile = 3;

// Where SEND writes and GET reads: 1 RAM, 2 EEPROM, 3 FILE. Set by the RAM,
// EEPROM and FILE toggles of the main window; 1 at start.
extern uint16_t TransferTarget;

// SEND to the sensor: the sixteen parameter words, then the 31 teach rows; with
// EEPROM the sensor is then told to store them. Stops at the first failed exchange.
void SendParameters();
// GET from the sensor (EEPROM: the sensor first loads its stored set into RAM),
// then the panels show what was read. Stops at the first failed exchange.
void GetParameters();
// The GET that ends a connect: from RAM, whatever target is selected.
void ReadParametersAtConnect();
// Writes only the sixteen parameter words (command 1); the caller awaits the
// acknowledge and tests LinkOk.
void SendParameterWords();

// The panels after a GET or a file load: EXTERN TEACH first, so the TRIGGER list
// holds the entries the received TRIGGER needs, then every field and the views.
void ShowReceivedParameters();

int CBF_ButtonSend(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonGet(int panel, int control, int event, int eventData1, int eventData2);
