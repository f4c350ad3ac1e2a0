// The record file: choosing it, its header and one line per recorded frame.
#include <cstdio>
#include <cstring>

#include "live/dataframe.h"
#include "monrec/recorder.h"
#include "monrec/recordformat.h"
#include "monrec/recordtexts.h"
#include "shell/paths.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr const char* kDefaultRecordFile = "RecordFile.dat";
constexpr const char* kRecordFilter = "*.dat";
constexpr const char* kDialogTitle = "FILENAME!";
constexpr int kNoRestriction = 0;
constexpr int kAllowCancel = 1;
constexpr int kAllowMakeDir = 1;

void CopyPath(char* dst, const char* src) {
    std::snprintf(dst, kPathBufferBytes, "%s", src);
}

// Appends count bytes to the record file; 1 when all of them were written.
int AppendToRecordFile(const char* bytes, int count) {
    if (RecordFilePath[0] == '\0') return 0;
    int file = OpenFile(RecordFilePath, VAL_READ_WRITE, VAL_APPEND, VAL_BINARY);
    if (file < 0) return 0;
    int written = WriteFile(file, bytes, count);
    int closed = CloseFile(file);
    return written == count && closed >= 0 ? 1 : 0;
}
} // namespace

uint32_t RecordLinesDropped = 0;
uint32_t RecordLinesWritten = 0;

void SelectRecordFile() {
    char chosen[kPathBufferBytes] = "";
    int result =
        FileSelectPopup(RecordFilePath, kDefaultRecordFile, kRecordFilter, kDialogTitle, VAL_OK_BUTTON,
                        kNoRestriction, kNoRestriction, kAllowCancel, kAllowMakeDir, chosen, sizeof chosen);
    if (result <= VAL_NO_FILE_SELECTED) {
        // No lines can be written until a file is chosen.
        RecordFilePath[0] = '\0';
        MessagePopup(kRecAttention, kRecNoFileText);
        return;
    }
    if (result == VAL_EXISTING_FILE_SELECTED) {
        if (!ConfirmPopup(kRecAttention, kRecExistingFileText)) return; // the previous file stays in force
        CopyPath(RecordFilePath, chosen);
        MessagePopup(kRecAttention, kRecFileNotOpenText);
        ResetTextBox(hRECP, RECP_RECFILE, RecordFilePath);
        DeleteFile(RecordFilePath); // its content is replaced by a new header
        WriteRecordHeader();
        return;
    }
    CopyPath(RecordFilePath, chosen);
    ResetTextBox(hRECP, RECP_RECFILE, RecordFilePath);
    WriteRecordHeader();
}

void WriteRecordHeader() {
    AppendToRecordFile(kRecordHeader, static_cast<int>(std::strlen(kRecordHeader)));
}

void AppendRecordLine() {
    char line[kRecordLineBytes];
    int length = FormatRecordLine(line, sizeof line, DateStr(), TimeStr(), MeasuredValues);
    // The record goes on when a line cannot be written; the end message tells.
    if (length > 0 && AppendToRecordFile(line, length))
        ++RecordLinesWritten;
    else
        ++RecordLinesDropped;
}

void ShowRecordEndMessage() {
    if (RecordLinesDropped == 0) {
        MessagePopup(kRecInfo, kRecSavedText);
        return;
    }
    char text[256];
    std::snprintf(text, sizeof text, kRecNotSavedText, static_cast<unsigned long>(RecordLinesDropped),
                  static_cast<unsigned long>(RecordLinesDropped + RecordLinesWritten));
    MessagePopup(kRecAttention, text);
}
