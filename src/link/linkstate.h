// SPDX-License-Identifier: GPL-3.0-or-later
// The state of the link as the operator sees it: connected to an identified
// sensor (since when), lost (since when, and why), reconnecting (attempt n), or
// not connected (and why the last attempt failed). The transports note here
// what they learn; the program shows the state in its status line and on LINK
// STATUS through the reaction it installs.
#pragma once

#include <cstddef>
#include <cstdint>

enum LinkStateKind : uint16_t {
    LINK_NOT_CONNECTED = 0,
    LINK_CONNECTED = 1,
    LINK_LOST = 2,
    LINK_RECONNECTING = 3,
};

// Why a link was lost or could not be opened.
enum LinkCauseKind : uint16_t {
    CAUSE_NONE = 0,
    CAUSE_CLOSED,          // the sensor closed the connection (or the serial line went away)
    CAUSE_NO_ANSWER,       // no or an incomplete answer within the time-out
    CAUSE_WRONG_ANSWER,    // a complete answer that failed its echo check
    CAUSE_REFUSED,         // nobody listens on the TCP port
    CAUSE_HOST_NOT_FOUND,  // the server name does not resolve
    CAUSE_UNREACHABLE,     // no route to the server
    CAUSE_NO_SUCH_PORT,    // no device behind the serial port
    CAUSE_PORT_IN_USE,     // another program holds the serial port
    CAUSE_NO_PERMISSION,   // the user may not open the serial port
    CAUSE_CONNECT_TIMEOUT, // the TCP connect did not complete in time
    CAUSE_OPEN_FAILED,     // any other failure to open: StatusText says what
    CAUSE_OTHER_SENSOR,    // a reconnect found a sensor with another identification
};

constexpr int kLinkStateIdentBytes = 4 * 36 + 4; // as IdentShown: escaped
constexpr int kLinkStateTimeBytes = 16;          // "HH:MM:SS"
constexpr int kLinkStateTextBytes = 320;         // a state with the longest escaped identification

extern uint16_t LinkState;                        // a LinkStateKind
extern uint16_t LinkCause;                        // why lost or not connected; CAUSE_NONE while connected
extern char LinkStateIdent[kLinkStateIdentBytes]; // the sensor connected, or the one lost
extern char LinkStateSince[kLinkStateTimeBytes];  // time of day the state began
extern double LinkStateSinceS;                    // Timer() when the state began
extern int32_t ReconnectAttempt;                  // attempts since the loss, while reconnecting

// What the cause is called in the status line and the messages.
const char* LinkCauseText(uint16_t cause);

// The transports' notes. Each changes the state and runs LinkStateReaction.
void NoteLinkConnected(const char* ident);
// A working link failed; a link that is already lost or not connected keeps
// the first cause and time, only a failed attempt of its own is noted.
void NoteLinkFailed(uint16_t cause);
void NoteLinkReconnecting(int32_t attempt);
void NoteLinkClosed();     // the program closed the link itself: not connected, no cause
void NoteReconnectEnded(); // reconnecting given up or stopped: the link stays lost

// "Connected: ID since 14:02:11", "Link lost 14:02:11: no answer",
// "Link lost at 14:02:11: the sensor closed the connection, reconnecting (attempt 3)",
// "Not connected: connection refused", "Not connected". Returns the length.
int DescribeLinkState(char* out, size_t size);
// The short form for LINK STATUS: the identification while connected, else
// "LOST", "RECONNECTING 3" or "NOT CONNECTED".
int LinkStateShortText(char* out, size_t size);

extern void (*LinkStateReaction)(); // after every change of the state (null: none)
