/*
 * Turns each event text into one time-stamped line that goes first to the day's file and then to a
 * short list in memory, which is redrawn as a whole on the connection panel. LogEvent drives this
 * and the file helpers report failure back to it. The kept lines, their count and the flag for a
 * reported failure are shared by the functions here without a lock.
 */
#include "shell/eventlog.h"

#include <cstdio>
#include <cstring>

#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kStampBytes = 40;
constexpr int kDayBytes = 16;
constexpr int kPathBytes = 260;

char gShown[kEventsShown][kEventLineBytes];
int gShownCount = 0;
int gFailureSaid = 0;

// The line into the day's file; 1 when all of it was written.
int AppendToDayFile(const char* day, const char* line) {
    char path[kPathBytes];
    const int n = std::snprintf(path, sizeof path, "%s/Events-%s.log", EventLogDir, day);
    if (n <= 0 || n >= static_cast<int>(sizeof path)) return 0;
    const int file = OpenFile(path, VAL_READ_WRITE, VAL_APPEND, VAL_BINARY);
    if (file < 0) return 0;
    const int length = static_cast<int>(std::strlen(line));
    const int written = WriteFile(file, line, length);
    // The close counts as well, since buffered bytes can still fail to reach the disk there.
    return CloseFile(file) >= 0 && written == length;
}

void ShowLastEvents() {
    // Large enough for a full list: 8 lines of at most 239 characters plus 7 line breaks and the
    // end mark make 1919 + 1 = 1920 bytes.
    char text[kEventsShown * kEventLineBytes] = "";
    int used = 0;
    for (int i = 0; i < gShownCount && used < static_cast<int>(sizeof text); ++i)
        used += std::snprintf(text + used, sizeof text - used, "%s%s", i ? "\n" : "", gShown[i]);
    ResetTextBox(hINTERFACEP, INTERFACEP_EVENTS, text);
}

} // namespace

char EventLogDir[260];

namespace {
void Keep(const char* line) {
    if (gShownCount == kEventsShown) {
        // The oldest line drops out and seven move up, leaving index 7 free for the new one.
        std::memmove(gShown[0], gShown[1], sizeof gShown[0] * (kEventsShown - 1));
        --gShownCount;
    }
    std::snprintf(gShown[gShownCount++], kEventLineBytes, "%s", line);
}
} // namespace

void LogEvent(const char* text) {
    char stamp[kStampBytes];
    char day[kDayBytes];
    IsoTimeStamp(stamp, sizeof stamp, day, sizeof day);
    char line[kEventLineBytes];
    std::snprintf(line, sizeof line, "%s %s\r\n", stamp, text);
    // Without a data folder (a test of the panels) there is no file to write.
    const int lost = EventLogDir[0] != '\0' && !AppendToDayFile(day, line);
    // The line end is for the file only; the text box sets its own breaks.
    line[std::strcspn(line, "\r\n")] = '\0';
    Keep(line);
    if (lost && !gFailureSaid) {
        gFailureSaid = 1; // once: a full disk is not reported at every event
        char said[kEventLineBytes];
        std::snprintf(said, sizeof said, "The event log could not be written to %.150s", EventLogDir);
        Keep(said);
        char shown[kEventLineBytes + kStampBytes];
        std::snprintf(shown, sizeof shown, "%s %s", said, TimeStr());
        SetCtrlVal(hMAINP, MAINP_STATUSLINE, shown);
    }
    ShowLastEvents();
}

int LastEventCount() {
    return gShownCount;
}

const char* LastEvent(int i) {
    return i >= 0 && i < gShownCount ? gShown[i] : "";
}
