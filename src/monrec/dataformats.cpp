// SPDX-License-Identifier: GPL-3.0-or-later
#include "monrec/dataformats.h"

#include <charconv>
#include <cstring>

#include "monrec/recordformat.h"
#include "ui/ui.h"

namespace {
constexpr int kTenthsDecimals = 1; // GF, GF RAW and PP come in tenths: one decimal is exact
constexpr size_t kDateBytes = 16;
constexpr size_t kTimeBytes = 16;

constexpr int kValueCount = 11;
// Column order: the record file's, then GF_RAW and TRIG.
struct Column {
    const char* name;
    uint16_t MeasuredFrame::*word; // nullptr: a value in tenths
    double MeasuredFrame::*tenths;
};
const Column kColumns[kValueCount] = {
    {"CH_REF", &MeasuredFrame::chRef, nullptr},   {"CH_DIR", &MeasuredFrame::chDir, nullptr},
    {"CH_DIF", &MeasuredFrame::chDif, nullptr},   {"NORM", &MeasuredFrame::norm, nullptr},
    {"INT", &MeasuredFrame::intensity, nullptr},  {"GF", nullptr, &MeasuredFrame::gf},
    {"PP", nullptr, &MeasuredFrame::pp},          {"VECTOR", &MeasuredFrame::vectorNo, nullptr},
    {"TEMP", &MeasuredFrame::temp, nullptr},      {"GF_RAW", nullptr, &MeasuredFrame::gfRaw},
    {"TRIG", &MeasuredFrame::trigState, nullptr},
};

const char kCsvHeader[] = "TIME,CH_REF,CH_DIR,CH_DIF,NORM,INT,GF,PP,VECTOR,TEMP,GF_RAW,TRIG\r\n";

// Bounded writer; std::to_chars ignores the locale, so a point stays a point.
struct Writer {
    char* pos;
    char* end; // kept for the terminator
    bool full;

    void Text(const char* s) {
        const size_t len = std::strlen(s);
        if (full || static_cast<size_t>(end - pos) < len) {
            full = true;
            return;
        }
        std::memcpy(pos, s, len);
        pos += len;
    }
    void Value(const MeasuredFrame& m, const Column& c) {
        if (full) return;
        const auto r = c.word != nullptr
                           ? std::to_chars(pos, end, static_cast<unsigned>(m.*c.word))
                           : std::to_chars(pos, end, m.*c.tenths, std::chars_format::fixed, kTenthsDecimals);
        if (r.ec != std::errc())
            full = true;
        else
            pos = r.ptr;
    }
    int Finish(char* buf) {
        if (full) {
            buf[0] = '\0';
            return -1;
        }
        *pos = '\0';
        return static_cast<int>(pos - buf);
    }
};
} // namespace

int DataFormatByName(const char* name) {
    if (name == nullptr) return -1;
    if (std::strcmp(name, "tsv") == 0) return kFormatTsv;
    if (std::strcmp(name, "csv") == 0) return kFormatCsv;
    if (std::strcmp(name, "jsonl") == 0) return kFormatJsonl;
    return -1;
}

const char* DataFormatHeader(uint16_t format) {
    if (format == kFormatCsv) return kCsvHeader;
    if (format == kFormatJsonl) return "";
    return kRecordHeader;
}

int FormatIsoDataLine(char* buf, size_t size, uint16_t format, const char* isoTime, const MeasuredFrame& m) {
    if (size == 0) return -1;
    Writer w{buf, buf + size - 1, false};
    if (format == kFormatCsv) {
        w.Text(isoTime); // digits, signs, colons and a point: never quoted
        for (const Column& c : kColumns) {
            w.Text(",");
            w.Value(m, c);
        }
        w.Text("\r\n");
    } else {
        w.Text("{\"TIME\":\"");
        w.Text(isoTime);
        w.Text("\"");
        for (const Column& c : kColumns) {
            w.Text(",\"");
            w.Text(c.name);
            w.Text("\":");
            w.Value(m, c);
        }
        w.Text("}\n");
    }
    return w.Finish(buf);
}

int FormatDataLine(char* buf, size_t size, uint16_t format, const MeasuredFrame& m) {
    if (format == kFormatCsv || format == kFormatJsonl) {
        char iso[kIsoTimeBytes];
        IsoTimeStr(iso, sizeof iso);
        return FormatIsoDataLine(buf, size, format, iso, m);
    }
    char date[kDateBytes];
    char time[kTimeBytes];
    DateTimeStr(date, sizeof date, time, sizeof time); // one reading: a line at midnight keeps its day
    return FormatRecordLine(buf, size, date, time, m);
}

int CsvField(char* buf, size_t size, const char* text) {
    if (size == 0) return -1;
    const bool quote = std::strpbrk(text, ",\"\r\n") != nullptr;
    size_t n = 0;
    auto put = [&](char ch) {
        if (n + 1 < size) buf[n] = ch;
        ++n;
    };
    if (quote) put('"');
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '"') put('"');
        put(*p);
    }
    if (quote) put('"');
    if (n + 1 > size) {
        buf[0] = '\0';
        return -1;
    }
    buf[n] = '\0';
    return static_cast<int>(n);
}
