// SPDX-License-Identifier: GPL-3.0-or-later
// The record file: choosing it, its header and one line per recorded frame.
#include <cstdio>
#include <cstring>

#include "link/com232.h"
#include "live/dataframe.h"
#include "monrec/dataformats.h"
#include "monrec/monrec_program.h"
#include "monrec/recorder.h"
#include "monrec/recordtexts.h"
#include "ui/panels.h"
#include "ui/ui.h"

char RecordFilePath[kPathBufferBytes];

namespace {
constexpr const char* kDefaultRecordFile = "RecordFile.dat";
constexpr const char* kRecordFilter = "*.dat";
constexpr const char* kDefaultCsvFile = "RecordFile.csv";
constexpr const char* kCsvFilter = "*.csv";
constexpr const char* kDialogTitle = "FILENAME!";
constexpr int kNoRestriction = 0;
constexpr int kAllowCancel = 1;
constexpr int kAllowMakeDir = 1;

void CopyPath(char* dst, const char* src) {
    std::snprintf(dst, kPathBufferBytes, "%s", src);
}

constexpr int kFileTextBytes = 2 * kDataLineBytes; // the header and one line

// Appends count bytes to the record file in one write; 1 when all of them
// reached the file. A file that does not exist yet starts with the header.
// A failed write leaves the file as it was: cut back to its old length, or
// not there at all, so no fragment is ever glued to the next line.
int AppendToRecordFile(const char* bytes, int count) {
    if (RecordFilePath[0] == '\0') return 0;
    long oldLength = 0;
    const int existed = GetFileInfo(RecordFilePath, &oldLength);
    static char text[kFileTextBytes];
    const char* header = DataFormatHeader(RecordFormat);
    const int headerBytes = static_cast<int>(std::strlen(header));
    int length = 0;
    if (!existed && bytes != header) {
        std::memcpy(text, header, static_cast<size_t>(headerBytes));
        length = headerBytes;
    }
    if (count < 0 || count > static_cast<int>(sizeof text) - length) return 0;
    std::memcpy(text + length, bytes, static_cast<size_t>(count));
    length += count;
    const int file = OpenFile(RecordFilePath, VAL_READ_WRITE, VAL_APPEND, VAL_BINARY);
    if (file < 0) return 0;
    const int written = WriteFile(file, text, length);
    const int closed = CloseFile(file);
    if (written == length && closed >= 0) return 1;
    if (existed)
        SetFileLength(RecordFilePath, oldLength);
    else if (GetFileInfo(RecordFilePath, nullptr))
        DeleteFile(RecordFilePath); // a plain file this write created, never a device
    return 0;
}

// No file is in force: the display says so too.
void ForgetRecordFile() {
    RecordFilePath[0] = '\0';
    ResetTextBox(hRECP, RECP_RECFILE, RecordFilePath);
}

// The file just chosen starts with its header; when that cannot be written,
// the operator hears it at once and the file is not taken.
void StartChosenFile() {
    if (WriteRecordHeader()) return;
    const int refused = RefusedForAppend(RecordFilePath);
    ForgetRecordFile();
    MessagePopup(kRecAttention, refused ? kRecFileNotPlainText : kRecFileNotWrittenText);
}
} // namespace

uint16_t RecordFormat = kFormatTsv;
uint32_t RecordLinesDropped = 0;
uint32_t RecordLinesWritten = 0;

void SelectRecordFile() {
    char chosen[kPathBufferBytes] = "";
    const bool csv = RecordFormat == kFormatCsv;
    int result =
        FileSelectPopup(RecordFilePath, csv ? kDefaultCsvFile : kDefaultRecordFile,
                        csv ? kCsvFilter : kRecordFilter, kDialogTitle, VAL_OK_BUTTON, kNoRestriction,
                        kNoRestriction, kAllowCancel, kAllowMakeDir, chosen, sizeof chosen);
    if (result <= VAL_NO_FILE_SELECTED) {
        // No lines can be written until a file is chosen.
        ForgetRecordFile();
        MessagePopup(kRecAttention, result < VAL_NO_FILE_SELECTED ? kPathTooLongText : kRecNoFileText);
        return;
    }
    if (result == VAL_EXISTING_FILE_SELECTED) {
        if (!ConfirmPopup(kRecAttention, kRecExistingFileText)) return; // the previous file stays in force
        if (RefusedForAppend(chosen)) {
            // a link planted in a shared folder, or a device: neither followed nor deleted
            MessagePopup(kRecAttention, kRecFileNotPlainText);
            return; // the previous file stays in force
        }
        CopyPath(RecordFilePath, chosen);
        MessagePopup(kRecAttention, kRecFileNotOpenText);
        ResetTextBox(hRECP, RECP_RECFILE, RecordFilePath);
        DeleteFile(RecordFilePath); // its content is replaced by a new header
        StartChosenFile();
        return;
    }
    CopyPath(RecordFilePath, chosen);
    ResetTextBox(hRECP, RECP_RECFILE, RecordFilePath);
    StartChosenFile();
}

int RecordFileInForce() {
    if (RecordFilePath[0] != '\0') return 1;
    MessagePopup(kRecAttention, kRecNoFileText);
    return 0;
}

int WriteRecordHeader() {
    const char* header = DataFormatHeader(RecordFormat);
    return AppendToRecordFile(header, static_cast<int>(std::strlen(header)));
}

void SelectRecordFormat() {
    GetCtrlVal(hRECP, RECP_FORMAT, &RecordFormat);
    if (RecordFormat != kFormatCsv) RecordFormat = kFormatTsv;
    // Lines of one format never go under the header of the other.
    if (RecordFilePath[0] == '\0') return;
    ForgetRecordFile();
    MessagePopup(kRecAttention, kRecFormatChangedText);
}

int AppendRecordLine() {
    char line[kDataLineBytes];
    int length = FormatDataLine(line, sizeof line, RecordFormat, MeasuredValues); // one clock reading
    // A line that cannot be written is counted; the record goes on and the end message tells.
    if (length > 0 && AppendToRecordFile(line, length)) {
        ++RecordLinesWritten;
        return 1;
    }
    ++RecordLinesDropped;
    // Held open by another program (a spreadsheet showing the file, say): the record goes on
    // and its lines reach the file again once the program lets go of it.
    if (length > 0 && FileHeldOpen(RecordFilePath)) return kLineHeldOut;
    return 0;
}

void ShowRecordEndMessage() {
    char text[512];
    if (RecordLinesDropped == 0)
        std::snprintf(text, sizeof text, "%s", kRecSavedText);
    else
        std::snprintf(text, sizeof text, kRecNotSavedText, static_cast<unsigned long>(RecordLinesDropped),
                      static_cast<unsigned long>(RecordLinesDropped + RecordLinesWritten));
    if (DroppedAnswers > 0) {
        const size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, kRecAnswersDroppedText,
                      static_cast<unsigned long>(DroppedAnswers));
    }
    MessagePopup(RecordLinesDropped == 0 ? kRecInfo : kRecAttention, text);
}
