// Connection settings and the server history: the two files beside the
// program that keep them. The connection panel is the program's (shell/connectpanel.h).
#pragma once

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
// Returns 1 when the file was read; 0 when there is none; -1 when it cannot be read
// or is not a settings file (empty, fewer than five lines, a number line without a
// number). On 0 and -1: LinkKind 0, ComPort 1 and BaudCode 1, the texts unchanged.
int ReadComSettingsFile();
// Writes the five lines from the globals, replacing the file whole. Returns 0, or -1
// when the file cannot be written (the old one is then as it was).
int WriteComSettingsFile();
// Puts name (cut at kServerNameMax) on top of ServerHistory: an equal item moves up,
// the list keeps at most kHistoryMaxItems.
void AddToServerHistory(const char* name);
// Replaces ServerHistory by the records of IPComboBox.cfg (at most kHistoryMaxItems).
// Returns 1 when the file was read; 0 when there is none; -1 when it cannot be read or
// is not a server list (empty, a record cut short or not 100 bytes and CR LF): the
// list is then empty.
int ReadServerHistoryFile();
// Rewrites IPComboBox.cfg whole from ServerHistory. Returns 0, or -1 (not written, the
// old file as it was).
int WriteServerHistoryFile();
