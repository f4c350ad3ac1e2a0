// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/trace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "link/frame.h"
#include "ui/ui.h"

namespace {

constexpr int kKindWidth = 8; // "%-8s" as the simulated sensor writes it
const char kTraceOption[] = "--trace";
const char kTraceVariable[] = "KORVEX_TRACE";

double gTraceStartS = 0.0; // Timer() when the trace was opened

struct CommandName {
    uint16_t code;
    const char* name;
};

const CommandName kCommandNames[] = {
    {kCmdWriteParameters, "write parameters"},
    {kCmdWriteTeachRow, "write teach row"},
    {kCmdReadParameters, "read parameters"},
    {kCmdReadTeachRow, "read teach row"},
    {kCmdReadData, "read data"},
    {kCmdStoreEeprom, "store EEPROM"},
    {kCmdIdentify, "identify"},
    {kCmdLoadEeprom, "load EEPROM"},
    {kCmdReadProfileBlock, "read profile block"},
    {kCmdCalibFactors, "calibration factors"},
    {kCmdWriteTable1, "write table 1"},
    {kCmdReadTable1, "read table 1"},
    {kCmdWriteTable2, "write table 2"},
    {kCmdReadTable2, "read table 2"},
    {kCmdStream, "stream"},
    {kCmdPreparePage, "prepare page"},
    {kCmdWriteCurveBlock, "write curve block"},
    {kCmdChangeBaud, "change baud rate"},
};

const char* KindName(LinkTraceKind kind) {
    switch (kind) {
    case TRACE_REQUEST:
        return "REQUEST";
    case TRACE_ANSWER:
        return "ANSWER";
    case TRACE_STREAM:
        return "STREAM";
    case TRACE_TIMEOUT:
        return "TIMEOUT";
    case TRACE_STRAY:
        return "STRAY";
    case TRACE_CLOSED:
        return "CLOSED";
    case TRACE_NOTE:
        return "NOTE";
    }
    return "?";
}

} // namespace

FILE* LinkTraceFile = nullptr;
uint16_t LinkTraceFailed = 0;
int LinkTraceError = 0;
char LinkTracePath[kLinkTracePathBytes];
void (*LinkTraceFailedReaction)() = nullptr;

int OpenLinkTrace(const char* path) {
    CloseLinkTrace();
    if (path == nullptr || path[0] == '\0') return -1;
    std::snprintf(LinkTracePath, sizeof LinkTracePath, "%s", path);
    LinkTraceFile = OpenUtf8File(path, "wb"); // LF line ends on every system
    if (LinkTraceFile == nullptr) {
        LinkTraceError = errno;
        return -1;
    }
    LinkTraceFailed = 0;
    gTraceStartS = Timer();
    return 0;
}

int OpenLinkTraceFromArgs(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], kTraceOption) == 0) return OpenLinkTrace(argv[i + 1]);
    const char* path = std::getenv(kTraceVariable);
    if (path != nullptr && path[0] != '\0') return OpenLinkTrace(path);
    return 0;
}

void CloseLinkTrace() {
    if (LinkTraceFile != nullptr) std::fclose(LinkTraceFile);
    LinkTraceFile = nullptr;
}

const char* LinkCommandName(uint16_t command) {
    for (const CommandName& c : kCommandNames)
        if (c.code == command) return c.name;
    return "unknown command";
}

void WriteLinkTrace(LinkTraceKind kind, uint16_t command, const uint8_t* bytes, int count, const char* note) {
    if (LinkTraceFile == nullptr) return;
    std::fprintf(LinkTraceFile, "%10.6f %-*s cmd %3u ", Timer() - gTraceStartS, kKindWidth, KindName(kind),
                 static_cast<unsigned>(command));
    for (int i = 0; bytes != nullptr && i < count; ++i)
        std::fprintf(LinkTraceFile, "%s%02X", i ? " " : "", bytes[i]);
    if (note != nullptr && note[0] != '\0')
        std::fprintf(LinkTraceFile, "%s(%s)", bytes != nullptr && count > 0 ? "  " : "", note);
    std::fputc('\n', LinkTraceFile);
    // A cut session keeps every line written so far; a line that cannot be
    // written ends the trace, and the user is told.
    if (std::fflush(LinkTraceFile) == 0 && !std::ferror(LinkTraceFile)) return;
    LinkTraceError = errno;
    std::fclose(LinkTraceFile);
    LinkTraceFile = nullptr;
    LinkTraceFailed = 1;
    if (LinkTraceFailedReaction != nullptr) LinkTraceFailedReaction();
}
