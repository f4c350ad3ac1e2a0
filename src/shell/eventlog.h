// The event log: what happened while nobody watched. One line per event, its
// time in ISO 8601 with the UTC offset, appended to a file per day in the data
// folder (Events-YYYY-MM-DD.log); the last lines are shown on the connection
// panel. An event is a few bytes appended, so it never holds GO up; a log that
// cannot be written is said once, in the status line.
#pragma once

constexpr int kEventLineBytes = 240;
constexpr int kEventsShown = 8;

// The folder of the day files; the data folder at start-up.
extern char EventLogDir[260];

void LogEvent(const char* text);
// The last events, oldest first: count of lines kept (at most kEventsShown).
int LastEventCount();
const char* LastEvent(int i);
