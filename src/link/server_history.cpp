// IPComboBox.cfg: the server history, most recent first. One record per name:
// 100 bytes (the name, then zero bytes) followed by CR LF, at most 10 records.
#include <cstdint>
#include <cstring>

#include "link/connect.h"
#include "ui/ui.h"

namespace {

constexpr long kRecordWithLineEnd = kHistoryRecordBytes + 2; // bytes per record on disk, CR LF included
constexpr long kRecordDivisor = kHistoryRecordBytes + 1;     // how the record count is taken from the size
const char kLineEnd[] = "\r\n";

// Bounded copy of at most kServerNameMax characters of text.
void CopyName(char* out, const char* text, size_t textLen) {
    if (textLen > static_cast<size_t>(kServerNameMax)) textLen = kServerNameMax;
    memcpy(out, text, textLen);
    out[textLen] = '\0';
}

} // namespace

char ServerHistory[kHistoryMaxItems][kServerNameMax + 1];
int32_t ServerHistoryCount;
char ServerHistoryPath[kPathBufferBytes];

void AddToServerHistory(const char* name) {
    char item[kServerNameMax + 1];
    CopyName(item, name, strnlen(name, kServerNameMax));

    for (int32_t i = 0; i < ServerHistoryCount; ++i) {
        if (strcmp(ServerHistory[i], item) == 0) {
            for (int32_t j = i; j + 1 < ServerHistoryCount; ++j)
                memcpy(ServerHistory[j], ServerHistory[j + 1], sizeof ServerHistory[j]);
            --ServerHistoryCount;
            break;
        }
    }
    // the oldest item falls off when the list is full
    int32_t keep = ServerHistoryCount < kHistoryMaxItems ? ServerHistoryCount : kHistoryMaxItems - 1;
    for (int32_t j = keep; j > 0; --j)
        memcpy(ServerHistory[j], ServerHistory[j - 1], sizeof ServerHistory[j]);
    memcpy(ServerHistory[0], item, sizeof item);
    ServerHistoryCount = keep + 1;
}

void ReadServerHistoryFile() {
    ServerHistoryCount = 0;
    long size = 0;
    if (GetFileInfo(ServerHistoryPath, &size) != 1 || size < 0) return;
    long records = size / kRecordDivisor;
    if (records > kHistoryMaxItems) records = kHistoryMaxItems;
    if (records == 0) return;

    int handle = OpenFile(ServerHistoryPath, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_BINARY);
    if (handle < 0) return;
    char record[kHistoryRecordBytes + 1];
    for (long r = 0; r < records; ++r) {
        int n = ReadLine(handle, record, kHistoryRecordBytes);
        if (n < 0) break;
        if (n > kHistoryRecordBytes) n = kHistoryRecordBytes;
        // the name ends at the first zero byte; a CR that ended a short line is no part of it
        size_t len = strnlen(record, static_cast<size_t>(n));
        if (len > 0 && record[len - 1] == '\r') --len;
        CopyName(ServerHistory[ServerHistoryCount], record, len);
        ++ServerHistoryCount;
    }
    CloseFile(handle);
}

int WriteServerHistoryFile() {
    int handle = OpenFile(ServerHistoryPath, VAL_WRITE_ONLY, VAL_TRUNCATE, VAL_BINARY);
    if (handle < 0) return -1;
    int result = 0;
    char record[kRecordWithLineEnd];
    for (int32_t i = 0; i < ServerHistoryCount && i < kHistoryMaxItems; ++i) {
        memset(record, 0, sizeof record);
        memcpy(record, ServerHistory[i], strnlen(ServerHistory[i], kServerNameMax));
        memcpy(record + kHistoryRecordBytes, kLineEnd, 2);
        if (WriteFile(handle, record, static_cast<int>(kRecordWithLineEnd)) != kRecordWithLineEnd)
            result = -1;
    }
    if (CloseFile(handle) < 0) result = -1; // the bytes reach the disk only here
    return result;
}
