// ComSettings.cfg: five lines, each ended by CR LF:
//   1 LinkKind, 2 ComPort, 3 BaudCode (decimal), 4 server text, 5 port text.
// Written whole by ACCEPT; read once at start-up.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "link/connect.h"
#include "ui/ui.h"

namespace {

constexpr uint16_t kDefaultLinkKind = 0; // RS-232
constexpr uint16_t kDefaultComPort = 1;  // COM1
constexpr uint16_t kDefaultBaudCode = 1; // 19200 baud
constexpr int kNumberTextBytes = 16;     // a decimal 16-bit number and its terminator
const char kLineEnd[] = "\r\n";

// Reads one line of at most maxChars characters into buf (maxChars + 1 bytes),
// without its CR LF. A missing line, or one that cannot be read, is empty.
void ReadSettingsLine(int handle, char* buf, int maxChars) {
    buf[0] = '\0';
    int n = ReadLine(handle, buf, maxChars);
    if (n < 0) {
        buf[0] = '\0';
        return;
    }
    if (n > maxChars) n = maxChars;
    buf[n] = '\0';
    // a zero byte inside the line ends the text; a CR left before the LF is no part of it
    size_t len = strnlen(buf, static_cast<size_t>(n));
    if (len > 0 && buf[len - 1] == '\r') --len;
    buf[len] = '\0';
}

int WriteText(int handle, const char* text) {
    int len = static_cast<int>(strlen(text));
    if (len > 0 && WriteFile(handle, text, len) != len) return -1;
    if (WriteFile(handle, kLineEnd, 2) != 2) return -1;
    return 0;
}

int WriteNumber(int handle, unsigned value) {
    char text[kNumberTextBytes];
    std::snprintf(text, sizeof text, "%u", value);
    return WriteText(handle, text);
}

} // namespace

char PortText[kPortTextMax + 1];
char ComSettingsPath[kPathBufferBytes];

uint16_t LeadingDigitsValue16(const char* text) {
    uint32_t value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p)
        value = (value * 10u + static_cast<uint32_t>(*p - '0')) & 0xFFFFu;
    return static_cast<uint16_t>(value);
}

int32_t LeadingDigitsValue32(const char* text) {
    int64_t value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

int ReadComSettingsFile() {
    long size = 0;
    int handle = -1;
    if (GetFileInfo(ComSettingsPath, &size) == 1)
        handle = OpenFile(ComSettingsPath, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_BINARY);
    if (handle < 0) {
        LinkKind = kDefaultLinkKind;
        ComPort = kDefaultComPort;
        BaudCode = kDefaultBaudCode;
        return 0;
    }
    char line[kServerLineMax + 1];
    ReadSettingsLine(handle, line, kSettingsNumberLineMax);
    LinkKind = LeadingDigitsValue16(line);
    ReadSettingsLine(handle, line, kSettingsNumberLineMax);
    ComPort = LeadingDigitsValue16(line);
    ReadSettingsLine(handle, line, kSettingsNumberLineMax);
    BaudCode = LeadingDigitsValue16(line);
    ReadSettingsLine(handle, ServerName, kServerLineMax);
    ReadSettingsLine(handle, PortText, kPortTextMax);
    CloseFile(handle);
    return 1;
}

int WriteComSettingsFile() {
    int handle = OpenFile(ComSettingsPath, VAL_WRITE_ONLY, VAL_TRUNCATE, VAL_BINARY);
    if (handle < 0) return -1;
    int result = 0;
    if (WriteNumber(handle, LinkKind) < 0 || WriteNumber(handle, ComPort) < 0 ||
        WriteNumber(handle, BaudCode) < 0 || WriteText(handle, ServerName) < 0 ||
        WriteText(handle, PortText) < 0)
        result = -1;
    if (CloseFile(handle) < 0) result = -1; // the bytes reach the disk only here
    return result;
}
