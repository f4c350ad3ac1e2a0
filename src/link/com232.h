// SPDX-License-Identifier: GPL-3.0-or-later
// Transports and transactions of the sensor link: the serial port and the TCP
// client, the request/answer shapes every exchange uses and the sensor
// identification. The link reports a time-out, a closed connection, an
// identification and its status texts through reactions the program installs;
// without them it does its own part and carries on.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Constants
constexpr uint16_t kLinkKindRs232 = 0;
constexpr uint16_t kLinkKindTcp = 1;
constexpr double kLinkAnswerTimeoutS = 3.0;   // every waiting transaction, seconds
constexpr double kLinkIdentifyTimeoutS = 5.0; // the TCP identification exchange, seconds
constexpr unsigned kLinkTcpWriteTimeoutMs = 2000;
constexpr unsigned kLinkTcpIdentifyWriteTimeoutMs = 5000;
constexpr unsigned kLinkTcpReadTimeoutMs = 5000;
constexpr unsigned kLinkTcpConnectTimeoutMs = 5000;
constexpr double kLinkSerialTimeoutS = 2.0; // SetComTime, seconds
constexpr int kLinkSerialQueueBytes = 1024; // input and output queue, bytes
constexpr int kLinkSerialParity = 0;        // none
constexpr int kLinkSerialDataBits = 8;
constexpr int kLinkSerialStopBits = 1;
constexpr int kLinkCtsOff = 0;              // no hardware handshake
constexpr double kLinkIdentifyPauseS = 0.1; // before the identification request, seconds
constexpr int kServerNameBytes = 256;
constexpr int kStatusTextBytes = 64;
constexpr int kIdentTextBytes = 40;          // 36 answer bytes and four zero bytes
constexpr int kIdentShownBytes = 4 * 36 + 4; // each of the 36 bytes escaped, \xHH

// ---------------------------------------------------------------------------
// Link settings (filled by the connection panel)
extern uint16_t LinkKind;                 // 0 RS-232, 1 TCP/IP
extern uint16_t ComPort;                  // serial port number, 1 = COM1
extern uint16_t BaudCode;                 // 0 9600, 1 19200, 2 38400, 3 57600, 4 115200; other: 19200
extern char ServerName[kServerNameBytes]; // host name or address of the sensor
extern int32_t TcpPort;

// Link state
// A long loop (GO, records, monitor) goes on while this is 1. 0 at start;
// STOP, the time-out and every other transfer clear it.
extern uint16_t RunFlag;
// 1 once the operator has closed the main window: every wait ends at once and
// nothing more is sent, so the program ends without finishing what ran.
extern uint16_t EndFlag;
extern unsigned TcpHandle;                // open TCP connection; 0 after the server closed it
extern uint16_t TcpConnected;             // 1 while a TCP connection is open
extern uint16_t LinkOk;                   // result of the last acknowledge check; 0 after a time-out
extern int32_t BytesReceived;             // RS-232: bytes found in the queue; TCP: answer bytes expected
extern int32_t BytesOutstanding;          // answer bytes missing; complete only at exactly 0
extern int16_t WriteResult;               // what the last write returned (bytes or a negative error)
extern int16_t OpenResult;                // what the last port opening or connect returned
extern char StatusText[kStatusTextBytes]; // error text of the last failed opening or connect
extern char IdentText[kIdentTextBytes];   // text of the last identification answer, zero-terminated
// The same escaped (EscapeSensorText): what is shown, logged, recorded or published.
extern char IdentShown[kIdentShownBytes];
extern double StartTime;   // start of the current wait, seconds (Timer)
extern double ElapsedTime; // seconds since StartTime at the last pass
// Data answers (read data, profile blocks, streamed frames) counted only when
// they start with the answer mark and the command they answer: each wait that
// had to drop bytes in front of, or after, its answer counts one here. The
// loops that take data answers set it to 0 when they start.
extern uint32_t DroppedAnswers;

// ---------------------------------------------------------------------------
// Texts and rates
int BaudRateOfCode(uint16_t code);
const char* SerialOpenErrorText(int result); // text for a negative OpenComConfig result
const char* TcpConnectErrorText(int result); // text for a negative ConnectToTCPServer result
// Reports a status text: an opening error, "TRY", the identification, "TIMEOUT".
void ShowLinkStatus(const char* text);

// ---------------------------------------------------------------------------
// Reactions the program installs (null: none)
extern void (*LinkStatusReaction)(const char* text);     // the status text of ShowLinkStatus
extern void (*LinkWaitCursorReaction)(int on);           // around the TCP connect, which may take seconds
extern void (*LinkTimeoutReaction)();                    // after LinkTimeout has cleared RunFlag and LinkOk
extern void (*LinkClosedReaction)();                     // the server has closed the TCP connection
extern void (*LinkIdentifiedReaction)();                 // the sensor has answered the identification
extern void (*LinkPermissionReaction)(const char* hint); // a serial port refused for want of permission
extern void (*LinkDroppedReaction)();                    // DroppedAnswers has grown

// ---------------------------------------------------------------------------
// Opening
void OpenSerialPort(); // RunFlag 0, closes and reopens ComPort at BaudCode; OpenResult
void ConnectTcp();     // to ServerName:TcpPort; OpenResult, TcpConnected
// Closes ComPort, then opens the link LinkKind selects. 1 when it opened.
int OpenLink();
void CloseLink(); // the TCP connection or the serial port, whichever is open
int OnTcpEvent(unsigned handle, int event, int error, void* callbackData);

// ---------------------------------------------------------------------------
// Transactions
void WriteRequest();               // TxFrame bytes 0..35 over the selected link; WriteResult
void AwaitAnswer(double timeoutS); // the common wait; sets BytesReceived, BytesOutstanding
void AwaitAcknowledge(int n);      // wait, then CheckAcknowledge(n): LinkOk 1, or LinkTimeout
// Write and wait; the caller tests BytesOutstanding. The answer to a data or
// profile request is complete only from the answer mark and the request's
// command on: bytes before it are dropped (STRAY in the trace) and the wait
// goes on for the answer.
void DataTransaction();
void AwaitStreamFrame(); // one streamed frame (mark, data command), no time-out, ends when RunFlag is 0
void StreamOff();        // command 50 with index 0, no answer awaited
// Waits the given seconds while events are processed; ends at once when the
// program ends (EndFlag).
void WaitProcessingEvents(double seconds);
void FlushSerialLink(); // RS-232: both queues emptied, what they held into the trace
void IdentifySensor();  // command 7 at the end of a connect; LinkOk 1 on an answer
// The identification exchange alone (stream off, pause, command 7): 1 and
// IdentText filled when the answer came, 0 when none came, -1 when the program
// ends first; nothing is reported.
int IdentifyExchange();
void LinkTimeout(); // RunFlag 0, LinkOk 0, "TIMEOUT", then the program's reaction
// Why the exchange or opening that just failed did: a LinkCauseKind (link/linkstate.h).
uint16_t LinkFailureCause();
// Bytes of the last answer that came, on either line: a whole answer is
// kFrameBytes, more means bytes after it.
int AnswerBytesReceived();
// How long the identification waits for its answer on the selected line, seconds.
double IdentifyWaitS();
