// Placeholder until the transports land: the link settings the connection panel fills.
#pragma once

#include <cstdint>

extern uint16_t LinkKind; // 0 RS-232, 1 TCP/IP
extern uint16_t ComPort;  // serial port number, 1 = COM1
extern uint16_t BaudCode; // 0 9600, 1 19200, 2 38400, 3 57600, 4 115200
extern char ServerName[256];
extern int32_t TcpPort;
