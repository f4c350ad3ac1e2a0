// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol trace: every request and answer of the link, one line each, in
// the line format of the simulated sensor's trace, so that the two files of one
// run read side by side. Off unless a file is opened; when off, each trace point
// costs one test of a null pointer (none at all when built with KORVEX_NO_TRACE).
#pragma once

#include <cstdint>
#include <cstdio>

// Line kinds, named as the simulated sensor names them (REQUEST: what the PC
// sent; ANSWER and STREAM: what it received).
enum LinkTraceKind {
    TRACE_REQUEST,
    TRACE_ANSWER,
    TRACE_STREAM,
    TRACE_TIMEOUT, // the wait ended without a whole answer; the bytes that came
    TRACE_STRAY,   // bytes nobody waited for, dropped
    TRACE_CLOSED,  // the other side closed the connection
    TRACE_NOTE,    // connection events
};

extern FILE* LinkTraceFile; // null while the trace is off
// 1 once a line could not be written (a full disk, /dev/full): the trace is
// then closed and stays off; the reaction, when installed, tells the user.
extern uint16_t LinkTraceFailed;
extern int LinkTraceError; // errno of the failed open or write
constexpr int kLinkTracePathBytes = 4096;
extern char LinkTracePath[kLinkTracePathBytes]; // the trace file last asked for
extern void (*LinkTraceFailedReaction)();

// Opens (truncates) the trace file; 0, or -1 when it cannot be written. The
// time stamps count from here.
int OpenLinkTrace(const char* path);
// The file named by --trace FILE in argv, else by KORVEX_TRACE; nothing when
// neither is given. Returns 0, or -1 when the file cannot be written.
int OpenLinkTraceFromArgs(int argc, char** argv);
void CloseLinkTrace();

// Name of a command code as the trace shows it ("read parameters").
const char* LinkCommandName(uint16_t command);

// One line: time, kind, command, the bytes in hex, a note in brackets.
void WriteLinkTrace(LinkTraceKind kind, uint16_t command, const uint8_t* bytes, int count, const char* note);

// Trace points test this first, so that nothing of a line is computed while the trace is off.
#ifdef KORVEX_NO_TRACE
constexpr bool LinkTraceOn() {
    return false;
}
#else
inline bool LinkTraceOn() {
    return LinkTraceFile != nullptr;
}
#endif

inline void LinkTrace(LinkTraceKind kind, uint16_t command, const uint8_t* bytes, int count,
                      const char* note = nullptr) {
    if (LinkTraceOn()) WriteLinkTrace(kind, command, bytes, count, note);
}
