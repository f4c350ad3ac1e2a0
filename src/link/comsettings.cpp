// SPDX-License-Identifier: GPL-3.0-or-later
// ComSettings.cfg: five lines, each ended by CR LF:
//   1 LinkKind, 2 ComPort, 3 BaudCode (decimal), 4 server text, 5 port text.
// Written whole by ACCEPT; read once at start-up, as much of it as can be read.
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
// without its CR LF. Returns 0 when there is no line or it cannot be read (buf empty).
int ReadSettingsLine(int handle, char* buf, int maxChars) {
    buf[0] = '\0';
    int n = ReadLine(handle, buf, maxChars);
    if (n < 0) {
        buf[0] = '\0';
        return 0;
    }
    if (n > maxChars) n = maxChars;
    buf[n] = '\0';
    // a zero byte inside the line ends the text; a CR left before the LF is no part of it
    size_t len = strnlen(buf, static_cast<size_t>(n));
    if (len > 0 && buf[len - 1] == '\r') --len;
    buf[len] = '\0';
    return 1;
}

// A number line as ACCEPT writes it starts with a digit.
int ReadNumberLine(int handle, uint16_t* value) {
    char line[kSettingsNumberLineMax + 1];
    const int found = ReadSettingsLine(handle, line, kSettingsNumberLineMax);
    *value = LeadingDigitsValue16(line);
    return found && line[0] >= '0' && line[0] <= '9';
}

void SetDefaultSettings() {
    LinkKind = kDefaultLinkKind;
    ComPort = kDefaultComPort;
    BaudCode = kDefaultBaudCode;
}

// The five lines: at most three numbers, the server text and the port text with
// their line ends.
constexpr int kSettingsFileBytes = 3 * (kNumberTextBytes + 2) + kServerLineMax + 2 + kPortTextMax + 2 + 1;

// One line of text and its line end after the `used` bytes of buf.
int AppendLine(char* buf, int used, const char* text) {
    return used + Fmt(buf + used, static_cast<size_t>(kSettingsFileBytes - used), "%s%s", text, kLineEnd);
}

int AppendNumber(char* buf, int used, unsigned value) {
    char text[kNumberTextBytes];
    std::snprintf(text, sizeof text, "%u", value);
    return AppendLine(buf, used, text);
}

} // namespace

char PortText[kPortTextMax + 1];
char ComSettingsPath[kPathBufferBytes];
uint16_t ComSettingsUnread = kSettingsAllLines;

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
    ComSettingsUnread = kSettingsAllLines;
    long size = 0;
    if (GetFileInfo(ComSettingsPath, &size) != 1) {
        SetDefaultSettings();
        return 0;
    }
    const int handle = OpenFile(ComSettingsPath, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_BINARY);
    if (handle < 0) {
        SetDefaultSettings();
        return -1;
    }
    // Each line that can be read is taken; a number line without a number, or a
    // line that is not there, gives the default of its own setting only (a text
    // line stays as it was), so a damaged TCP file still connects over TCP.
    uint16_t kind = 0, port = 0, baud = 0;
    char server[kServerLineMax + 1];
    char portText[kPortTextMax + 1];
    uint16_t unread = 0;
    if (!ReadNumberLine(handle, &kind)) unread |= kSettingsLineLinkKind;
    if (!ReadNumberLine(handle, &port)) unread |= kSettingsLineComPort;
    if (!ReadNumberLine(handle, &baud)) unread |= kSettingsLineBaudCode;
    if (!ReadSettingsLine(handle, server, kServerLineMax)) unread |= kSettingsLineServer;
    if (!ReadSettingsLine(handle, portText, kPortTextMax)) unread |= kSettingsLinePortText;
    CloseFile(handle);
    SetDefaultSettings();
    if (!(unread & kSettingsLineLinkKind)) LinkKind = kind;
    if (!(unread & kSettingsLineComPort)) ComPort = port;
    if (!(unread & kSettingsLineBaudCode)) BaudCode = baud;
    if (!(unread & kSettingsLineServer)) std::memcpy(ServerName, server, sizeof server);
    if (!(unread & kSettingsLinePortText)) std::memcpy(PortText, portText, sizeof portText);
    ComSettingsUnread = unread;
    return unread ? -1 : 1;
}

int ComSettingsUnreadNames(char* out, size_t size) {
    static const char* const kNames[] = {"INTERFACE", "COM PORT", "BAUD RATE", "SERVER", "PORT"};
    int count = 0;
    int used = 0;
    if (size > 0) out[0] = '\0';
    for (int line = 0; line < kSettingsLines; ++line) {
        if (!(ComSettingsUnread & (1u << line))) continue;
        if (static_cast<size_t>(used) + 1 < size)
            used +=
                Fmt(out + used, size - static_cast<size_t>(used), "%s%s", count ? ", " : "", kNames[line]);
        if (static_cast<size_t>(used) >= size) used = static_cast<int>(size) - 1;
        ++count;
    }
    return count;
}

int WriteComSettingsFile() {
    char text[kSettingsFileBytes];
    char server[kServerLineMax + 1];
    char port[kPortTextMax + 1];
    Fmt(server, sizeof server, "%s", ServerName);
    Fmt(port, sizeof port, "%s", PortText);
    int used = AppendNumber(text, 0, LinkKind);
    used = AppendNumber(text, used, ComPort);
    used = AppendNumber(text, used, BaudCode);
    used = AppendLine(text, used, server);
    used = AppendLine(text, used, port);
    return WriteWholeFile(ComSettingsPath, text, used) == 0 ? 0 : -1;
}
