// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/eventlog.h"

#include <cstdio>
#include <cstring>

#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kStampBytes = 40;
constexpr int kDayBytes = 16;
constexpr int kPathBytes = 260;
constexpr int kFileNameBytes = 40;
constexpr int kStatusBytes = 2 * kEventLineBytes;
constexpr int kStampTimeAt = 11; // "2027-01-05T": the time of day follows

char gShown[kEventsShown][kEventLineBytes];
int gShownCount = 0;
// A spell of failures: the lines not written since the first failure, and what
// the status line keeps saying until the log is written again.
unsigned long gUnwritten = 0;
char gWarning[kEventLineBytes] = "";
int gWarningRead = 1; // the operator has opened the events since the spell began

// The line into the day's file; 1 when all of it was written.
int AppendToDayFile(const char* path, const char* line) {
    const int file = OpenFile(path, VAL_READ_WRITE, VAL_APPEND, VAL_BINARY);
    if (file < 0) return 0;
    const int length = static_cast<int>(std::strlen(line));
    const int written = WriteFile(file, line, length);
    return CloseFile(file) >= 0 && written == length;
}

void ShowLastEvents() {
    char text[kEventsShown * kEventLineBytes] = "";
    int used = 0;
    for (int i = 0; i < gShownCount && used < static_cast<int>(sizeof text); ++i)
        used += Fmt(text + used, sizeof text - used, "%s%s", i ? "\n" : "", gShown[i]);
    ResetTextBox(hINTERFACEP, INTERFACEP_EVENTS, text);
    ScrollTextBoxToEnd(hINTERFACEP, INTERFACEP_EVENTS); // the newest in view, whole
}

void Keep(const char* line) {
    if (gShownCount == kEventsShown) {
        std::memmove(gShown[0], gShown[1], sizeof gShown[0] * (kEventsShown - 1));
        --gShownCount;
    }
    Fmt(gShown[gShownCount++], kEventLineBytes, "%s", line);
}

// The first failure of a spell: said in the events box and kept in the status
// line, after whatever it shows, until the log is written again.
void SayFailure(const char* stamp, const char* path, const char* name) {
    char said[kEventLineBytes - kStampBytes - 1];
    if (RefusedForAppend(path))
        Fmt(said, sizeof said,
            "The event log could not be written to %.90s: %.26s is no plain file, left as it is", EventLogDir,
            name);
    else
        Fmt(said, sizeof said, "The event log could not be written to %.150s", EventLogDir);
    char shown[kEventLineBytes];
    Fmt(shown, sizeof shown, "%.39s %s", stamp, said);
    Keep(shown);
    Fmt(gWarning, sizeof gWarning, "%s", said);
    gWarningRead = 0;
    char status[kStatusBytes] = "";
    GetCtrlVal(hMAINP, MAINP_STATUSLINE, status, sizeof status);
    char line[kStatusBytes + kEventLineBytes];
    Fmt(line, sizeof line, "%s%s%s", status, status[0] ? " | " : "", gWarning);
    SetCtrlVal(hMAINP, MAINP_STATUSLINE, line);
}

} // namespace

char EventLogDir[260];

void LogEvent(const char* text) {
    char stamp[kStampBytes];
    char day[kDayBytes];
    IsoTimeStamp(stamp, sizeof stamp, day, sizeof day);
    char line[kEventLineBytes];
    Fmt(line, sizeof line, "%s %s\r\n", stamp, text);
    // Without a data folder (a test of the panels) there is no file to write.
    if (EventLogDir[0] != '\0') {
        char name[kFileNameBytes];
        Fmt(name, sizeof name, "Events-%s.log", day);
        char path[kPathBytes];
        const int n = Fmt(path, sizeof path, "%s/%s", EventLogDir, name);
        const int fits = n > 0 && n < static_cast<int>(sizeof path);
        // After a spell of failures the count goes in first, so that the file
        // says where lines are missing.
        int written = 0;
        if (fits && gUnwritten > 0) {
            char back[kEventLineBytes];
            Fmt(back, sizeof back,
                "%s The event log is written again: %lu line%s before this one could not be written\r\n",
                stamp, gUnwritten, gUnwritten == 1 ? "" : "s");
            if (AppendToDayFile(path, back)) {
                back[std::strcspn(back, "\r\n")] = '\0';
                Keep(back);
                // unread, the status line goes on saying what was lost
                if (gWarningRead)
                    gWarning[0] = '\0';
                else
                    Fmt(gWarning, sizeof gWarning, "The event log lost %lu line%s (written again since %.8s)",
                        gUnwritten, gUnwritten == 1 ? "" : "s", stamp + kStampTimeAt);
                gUnwritten = 0;
            }
        }
        if (fits && gUnwritten == 0) written = AppendToDayFile(path, line);
        if (!written && ++gUnwritten == 1) SayFailure(stamp, fits ? path : "", name);
    }
    line[std::strcspn(line, "\r\n")] = '\0';
    Keep(line);
    ShowLastEvents();
}

void NoteEventsRead() {
    gWarningRead = 1;
    if (gUnwritten > 0 || gWarning[0] == '\0') return; // still failing: the warning stays
    // the status line without the warning it kept
    char status[kStatusBytes] = "";
    GetCtrlVal(hMAINP, MAINP_STATUSLINE, status, sizeof status);
    char* at = std::strstr(status, gWarning);
    if (at != nullptr && at - status >= 3 && std::strncmp(at - 3, " | ", 3) == 0) {
        at[-3] = '\0';
        SetCtrlVal(hMAINP, MAINP_STATUSLINE, status);
    }
    gWarning[0] = '\0';
}

const char* EventLogWarning() {
    return gWarning;
}

unsigned long EventLinesUnwritten() {
    return gUnwritten;
}

int LastEventCount() {
    return gShownCount;
}

const char* LastEvent(int i) {
    return i >= 0 && i < gShownCount ? gShown[i] : "";
}
