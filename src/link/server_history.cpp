// SPDX-License-Identifier: GPL-3.0-or-later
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
    int handle = OpenFile(ServerHistoryPath, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_BINARY);
    if (handle < 0) return -1;
    // The program writes whole records only: the whole records at the start are
    // taken, up to the first that is not one (a write cut short, another file).
    char record[kRecordWithLineEnd];
    int whole = size > 0;
    while (whole && ServerHistoryCount < kHistoryMaxItems) {
        const int got = ReadFile(handle, record, static_cast<int>(sizeof record));
        if (got == 0) break;
        // a record is 100 bytes, zero bytes after the name, then CR LF
        whole = got == static_cast<int>(sizeof record) &&
                std::memcmp(record + kHistoryRecordBytes, kLineEnd, 2) == 0 &&
                std::memchr(record, '\n', kHistoryRecordBytes) == nullptr &&
                std::memchr(record, '\r', kHistoryRecordBytes) == nullptr;
        if (!whole) break;
        CopyName(ServerHistory[ServerHistoryCount], record, strnlen(record, kHistoryRecordBytes));
        ++ServerHistoryCount;
    }
    CloseFile(handle);
    return whole ? 1 : -1;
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
