// SPDX-License-Identifier: GPL-3.0-or-later
// Connection settings and the server history: the two files beside the
// program that keep them. The connection panel is the program's (shell/connectpanel.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/com232.h"

constexpr int kPathBufferBytes = 260; // the platform's longest path

// Where the two files are; the program sets them in its data folder at start-up.
extern char ServerHistoryPath[kPathBufferBytes]; // IPComboBox.cfg
extern char ComSettingsPath[kPathBufferBytes];   // ComSettings.cfg

// Limits of the settings texts, in characters (without the terminating zero).
constexpr int kSettingsNumberLineMax = 100;          // lines 1 to 3 of ComSettings.cfg
constexpr int kServerLineMax = kServerNameBytes - 1; // line 4 of ComSettings.cfg
constexpr int kPortTextMax = 31;                     // line 5 of ComSettings.cfg, the port-number field
constexpr int kServerNameMax = 99;                   // a server name in the history
constexpr int kHistoryRecordBytes = 100;             // one record of IPComboBox.cfg before its line end
constexpr int kHistoryMaxItems = 10;
constexpr int kSensorIdMax = 111;
// TCP port number as typed; TcpPort takes its value at each connection attempt.
extern char PortText[kPortTextMax + 1];

// The server combo box's items, most recent first, no two equal (unless a damaged
// history file brought duplicates in).
extern char ServerHistory[kHistoryMaxItems][kServerNameMax + 1];
extern int32_t ServerHistoryCount;

// --- files (no panels involved) ---------------------------------------------
// Value of the leading decimal digits of text, 0 when there are none.
uint16_t LeadingDigitsValue16(const char* text); // low 16 bits of the value
int32_t LeadingDigitsValue32(const char* text);  // held at INT32_MAX when larger
// Reads ComSettings.cfg into LinkKind, ComPort, BaudCode, ServerName and PortText.
// Returns 1 when the file was read whole; 0 when there is none; -1 when it cannot be
// opened, or some of its lines are missing or not as ACCEPT writes them (a number
// line without a number). What can be read is taken: a line that cannot gives its
// number setting the default (LinkKind 0, ComPort 1, BaudCode 1) and leaves its text
// unchanged. The lines not taken are in ComSettingsUnread. The file is never changed.
int ReadComSettingsFile();
// Bits of ComSettingsUnread: the lines of ComSettings.cfg the last read did not take.
constexpr int kSettingsLines = 5;
constexpr uint16_t kSettingsLineLinkKind = 1u << 0;
constexpr uint16_t kSettingsLineComPort = 1u << 1;
constexpr uint16_t kSettingsLineBaudCode = 1u << 2;
constexpr uint16_t kSettingsLineServer = 1u << 3;
constexpr uint16_t kSettingsLinePortText = 1u << 4;
constexpr uint16_t kSettingsAllLines = (1u << kSettingsLines) - 1;
extern uint16_t ComSettingsUnread;
// The names of the fields whose lines were not taken, ", " between them, into out;
// their count.
int ComSettingsUnreadNames(char* out, size_t size);
// Writes the five lines from the globals, replacing the file whole. Returns 0, or -1
// when the file cannot be written (the old one is then as it was).
int WriteComSettingsFile();
// Puts name (cut at kServerNameMax) on top of ServerHistory: an equal item moves up,
// the list keeps at most kHistoryMaxItems.
void AddToServerHistory(const char* name);
// Replaces ServerHistory by the records of IPComboBox.cfg (at most kHistoryMaxItems).
// Returns 1 when the file was read; 0 when there is none; -1 when it cannot be opened
// or is not all whole records (empty, a record cut short or not 100 bytes and CR LF):
// the list then holds the whole records before the first that is not. The file is
// never changed.
int ReadServerHistoryFile();
// Rewrites IPComboBox.cfg whole from ServerHistory. Returns 0, or -1 (not written, the
// old file as it was).
int WriteServerHistoryFile();
