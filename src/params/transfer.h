// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the parameter set between the models and the sensor's RAM or EEPROM.
#pragma once

#include <cstdint>

constexpr uint16_t TargetRam = 1;
constexpr uint16_t TargetEeprom = 2;
constexpr uint16_t TargetFile = 3;

// Where SEND writes and GET reads: 1 RAM, 2 EEPROM, 3 FILE. Set by the RAM,
// EEPROM and FILE toggles of the main window; 1 at start.
extern uint16_t TransferTarget;

// The exchange a SEND or GET is at, or stopped at ("row 12 of the teach table").
constexpr int kTransferStepBytes = 64;
extern char TransferStep[kTransferStepBytes];

// GET: the row (0-based) that a teach-row answer named when it was not the row
// requested, which TransferStep names; -1 while every answer fitted its request.
extern int32_t WrongAnswerRow;

// SEND: how far the sensor confirmed the last SEND: -1 not the parameter words,
// else the number of teach rows acknowledged (31: all of them, then the EEPROM
// store, if any, was the step that stopped).
constexpr int32_t kSendNothingConfirmed = -1;
extern int32_t SendConfirmed;
extern uint16_t SendEchoWrong; // 1 when the SEND stopped at an answer with a wrong echo
// After a SEND that stopped (LinkOk 0): what the sensor now holds, in words
// for the operator, ending with "Send again.".
void DescribeStoppedSend(char* text, int size);

// SEND to the sensor: ParameterSet and TeachTable packed, the sixteen parameter
// words, then the 31 teach rows; with EEPROM the sensor is then told to store
// them. Stops at the first failed exchange (LinkOk 0, the time-out reported).
void SendParameterSet();
// GET from the sensor into ParameterSet and TeachTable (EEPROM: the sensor
// first loads its stored set into RAM). Stops at the first failed exchange;
// LinkOk 1 when every answer came. A teach-row answer for another row than the
// one asked for stops it too (WrongAnswerRow), with the models as they were.
void GetParameterSet();
// Write, wait, unpack into ParameterBlock, ApplyParameterAnswer; a missing
// answer is the link's time-out.
void ReadBackTransaction();
// Writes only the sixteen parameter words (command 1); the caller awaits the
// acknowledge (AwaitAcknowledge(kAckWholeRequest)) and tests LinkOk.
void SendParameterWords();
// The sensor echoes a parameter-word write in full: the words its acknowledge compares.
constexpr int kAckWholeRequest = 18;
