// SPDX-License-Identifier: GPL-3.0-or-later
// The event log: what happened while nobody watched. One line per event, its
// time in ISO 8601 with the UTC offset, appended to a file per day in the data
// folder (Events-YYYY-MM-DD.log); the last lines are shown on the connection
// panel. An event is a few bytes appended, so it never holds GO up. A log that
// cannot be written (a full disk) is said when the failures begin, in the events
// box and in the status line, which keeps saying it until the log is written
// again and the operator has opened the events; the lines not written are
// counted, and the count is the first line written after them.
#pragma once

constexpr int kEventLineBytes = 240;
constexpr int kEventsShown = 8;

// The folder of the day files; the data folder at start-up.
extern char EventLogDir[260];

void LogEvent(const char* text);
// The operator opened the events (the connection panel): a warning of a spell
// that has ended leaves the status line.
void NoteEventsRead();
// While the log cannot be written, and after until the operator has read it:
// what the status line says after its text; "" else.
const char* EventLogWarning();
// The lines not written since the failures began; 0 while the log is written.
unsigned long EventLinesUnwritten();
// The last events, oldest first: count of lines kept (at most kEventsShown).
int LastEventCount();
const char* LastEvent(int i);
