// SPDX-License-Identifier: GPL-3.0-or-later
// The Modbus TCP server of the last data frame, read-only, for a PLC on the line.
// It answers from Qt's event processing, which korvex's and the program's waits do
// anyway; a frame only writes its registers, so no client ever holds GO up.
//
// Input registers (function 4), 0-based addresses (3xxxx numbers = address + 30001):
//   0 frame counter (+1 per frame, wraps at 65535)   1 link state (0 not connected,
//   1 connected, 2 lost, 3 reconnecting)   2 age of the last frame in ms (65535 when
//   older or none)   3 GF x 10   4 GF RAW x 10   5 PP x 10   6 NORM   7 INT
//   8 CH_REF   9 CH_DIR   10 CH_DIF   11 TEMP   12 V-No   13 TRIG
//   100.. GF, GF RAW, PP, NORM, INT, CH_REF, CH_DIR, CH_DIF, TEMP as 32-bit IEEE
//   floats, two registers each, high word first (100/101 GF ... 116/117 TEMP).
// Discrete inputs (function 2; 1xxxx = address + 10001): 0 link connected,
//   1 values fresh (last frame under 1 s old), 2 acquisition running, 3 an alarm open.
// Every unit id is answered; a write is refused with exception 1 (illegal function).
#pragma once

#include <cstdint>

#include "live/dataframe.h"

constexpr int kModbusFloatBase = 100;
constexpr int kModbusInputRegisters = kModbusFloatBase + 18;
constexpr int kModbusDiscreteInputs = 4;
constexpr double kModbusFreshS = 1.0;

using ModbusSayFn = void (*)(const char* text);

// Listens on host ("" every address) and port; 0, or -1 with the reason said.
int StartModbusServer(const char* host, int port, ModbusSayFn say);
void StopModbusServer();
int ModbusIsServing();
int ModbusClientCount();
// A frame consumer: the frame's values into the registers, the counter one up.
void ModbusTakeFrame(const MeasuredFrame& frame);
// Discrete input 3.
void SetModbusAlarm(int open);
// Discrete input 2 as the caller says; without it, the link's run flag.
void SetModbusRunning(int running);
