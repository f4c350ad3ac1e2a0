// Stand-in of the transports and transactions until that module lands; the
// names are the ones it will offer. Delete with com232_standin.cpp then.
#pragma once

#include <cstdint>

// Link settings, filled by the connection panel.
extern uint16_t LinkKind; // 0 RS-232, 1 TCP/IP
extern uint16_t ComPort;  // serial port number, 1 = COM1
extern uint16_t BaudCode; // 0 9600, 1 19200, 2 38400, 3 57600, 4 115200; other 19200
extern char ServerName[256];
extern int32_t TcpPort;

// Link state.
extern unsigned TcpHandle;
extern uint16_t TcpConnected;
extern uint16_t LinkOk;
extern int32_t BytesReceived;
extern int32_t BytesOutstanding;
extern int16_t WriteResult;
extern int16_t OpenResult; // of the last port opening or TCP connect
extern char StatusText[64];

void OpenSerialPort();
void ConnectTcp();
int OnTcpEvent(unsigned handle, int event, int error, void* callbackData);
void WriteRequest();
void AwaitAcknowledge(int n);
void StreamOff();
void IdentifySensor();
void LinkTimeout();
