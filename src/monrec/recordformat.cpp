// SPDX-License-Identifier: GPL-3.0-or-later
#include "monrec/recordformat.h"

#include <charconv>
#include <cstring>

namespace {
constexpr uint32_t kSecondsPerDay = 86400;
constexpr uint32_t kSecondsPerHour = 3600;
constexpr uint32_t kSecondsPerMinute = 60;
constexpr int kValueDecimals = 6; // GF and PP

// Bounded writer of one line. std::to_chars ignores the C locale, which the
// application object sets from the desktop: a decimal comma would break the file.
struct LineWriter {
    char* pos;
    char* end; // one before the last byte, kept for the terminator
    bool full;

    void Text(const char* s) {
        size_t len = std::strlen(s);
        if (full || static_cast<size_t>(end - pos) < len) {
            full = true;
            return;
        }
        std::memcpy(pos, s, len);
        pos += len;
    }
    void Unsigned(uint16_t v) {
        if (full) return;
        auto r = std::to_chars(pos, end, static_cast<unsigned>(v));
        if (r.ec != std::errc())
            full = true;
        else
            pos = r.ptr;
    }
    void Fixed(double v) {
        if (full) return;
        auto r = std::to_chars(pos, end, v, std::chars_format::fixed, kValueDecimals);
        if (r.ec != std::errc())
            full = true;
        else
            pos = r.ptr;
    }
};
} // namespace

const char kRecordHeader[] = "DATE\tTIME\tCH_REF\tCH_DIR\tCH_DIF\tNORM\tINT\tGF\tPP\tVECTOR\tTEMP\t\r\n";

void SplitRecordTime(uint16_t intervalS, uint16_t values, RecordTime* time) {
    uint32_t total = static_cast<uint32_t>(intervalS) * static_cast<uint32_t>(values);
    time->days = total / kSecondsPerDay;
    total -= time->days * kSecondsPerDay;
    time->hours = total / kSecondsPerHour;
    total -= time->hours * kSecondsPerHour;
    time->minutes = total / kSecondsPerMinute;
    total -= time->minutes * kSecondsPerMinute;
    time->seconds = total;
}

int FormatRecordLine(char* buf, size_t size, const char* date, const char* time, const MeasuredFrame& m) {
    if (size == 0) return -1;
    LineWriter w{buf, buf + size - 1, false};
    w.Text(date);
    w.Text("\t");
    w.Text(time);
    w.Text("\t");
    w.Unsigned(m.chRef);
    w.Text("\t");
    w.Unsigned(m.chDir);
    w.Text("\t");
    w.Unsigned(m.chDif);
    w.Text("\t");
    w.Unsigned(m.norm);
    w.Text("\t");
    w.Unsigned(m.intensity);
    w.Text("\t");
    w.Fixed(m.gf);
    w.Text("\t");
    w.Fixed(m.pp);
    w.Text("\t");
    w.Unsigned(m.vectorNo);
    w.Text("\t");
    w.Unsigned(m.temp);
    w.Text("\r\n");
    if (w.full) {
        buf[0] = '\0';
        return -1;
    }
    *w.pos = '\0';
    return static_cast<int>(w.pos - buf);
}
