// IPComboBox.cfg: the server history, most recent first. One record per name:
// 100 bytes (the name, then zero bytes) followed by CR LF, at most 10 records.
#include <cstdint>
#include <cstring>

#include "link/connect.h"
#include "ui/ui.h"

namespace {

constexpr long kRecordWithLineEnd = kHistoryRecordBytes + 2; // bytes per record on disk, CR LF included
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

int ReadServerHistoryFile() {
    ServerHistoryCount = 0;
    long size = 0;
    if (GetFileInfo(ServerHistoryPath, &size) != 1) return 0;
    // The program writes whole records only; anything else is a damaged list.
    if (size <= 0 || size % kRecordWithLineEnd != 0) return -1;
    long records = size / kRecordWithLineEnd;
    const bool all = records <= kHistoryMaxItems;
    if (!all) records = kHistoryMaxItems;

    int handle = OpenFile(ServerHistoryPath, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_BINARY);
    if (handle < 0) return -1;
    char record[kHistoryRecordBytes + 1];
    int whole = 1;
    for (long r = 0; r < records && whole; ++r) {
        // a record is 100 bytes before its CR LF, zero bytes after the name
        if (ReadLine(handle, record, kHistoryRecordBytes) != kHistoryRecordBytes) {
            whole = 0;
            break;
        }
        CopyName(ServerHistory[ServerHistoryCount], record, strnlen(record, kHistoryRecordBytes));
        ++ServerHistoryCount;
    }
    if (whole && all && ReadLine(handle, record, kHistoryRecordBytes) != -1) whole = 0;
    CloseFile(handle);
    if (!whole) {
        ServerHistoryCount = 0;
        return -1;
    }
    return 1;
}

int WriteServerHistoryFile() {
    char bytes[kHistoryMaxItems * kRecordWithLineEnd];
    memset(bytes, 0, sizeof bytes);
    long used = 0;
    for (int32_t i = 0; i < ServerHistoryCount && i < kHistoryMaxItems; ++i) {
        char* record = bytes + used;
        memcpy(record, ServerHistory[i], strnlen(ServerHistory[i], kServerNameMax));
        memcpy(record + kHistoryRecordBytes, kLineEnd, 2);
        used += kRecordWithLineEnd;
    }
    return WriteWholeFile(ServerHistoryPath, bytes, used) == 0 ? 0 : -1;
}
