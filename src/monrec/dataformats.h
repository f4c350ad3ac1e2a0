// SPDX-License-Identifier: GPL-3.0-or-later
// The formats a data frame leaves the program in: the record file's tab-separated
// lines, CSV for spreadsheets and JSON lines for other programs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "live/dataframe.h"

constexpr uint16_t kFormatTsv = 0;   // the record file as it always was
constexpr uint16_t kFormatCsv = 1;   // RFC 4180, ISO 8601 times, a point as decimal separator
constexpr uint16_t kFormatJsonl = 2; // one JSON object a frame
constexpr int kDataLineBytes = 320;  // longest line of any format with its line end, and room to spare

// The format named "tsv", "csv" or "jsonl"; -1 for another name.
int DataFormatByName(const char* name);
// The header line of a format ("" for JSON lines, which name every value in each line).
const char* DataFormatHeader(uint16_t format);
// One line of the frame in the format, stamped with one reading of the clock (DateTimeStr
// or IsoTimeStr). Returns the length, or -1 when it does not fit (buf is empty then).
int FormatDataLine(char* buf, size_t size, uint16_t format, const MeasuredFrame& m);
// The same with the time given, as IsoTimeStr writes it (CSV and JSON lines only).
int FormatIsoDataLine(char* buf, size_t size, uint16_t format, const char* isoTime, const MeasuredFrame& m);

// One CSV field as RFC 4180 wants it: quoted, with its quotes doubled, when it holds a
// comma, a quote or a line break. Returns the length written, or -1 when it does not fit.
int CsvField(char* buf, size_t size, const char* text);
