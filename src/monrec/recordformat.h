// SPDX-License-Identifier: GPL-3.0-or-later
// The record file's lines and the duration of a counted record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "live/dataframe.h"

// Column names, each followed by a tab, then CR LF.
extern const char kRecordHeader[];
constexpr int kRecordLineBytes = 128; // longest data line with its CR LF, and room to spare

struct RecordTime {
    uint32_t days;
    uint32_t hours;
    uint32_t minutes;
    uint32_t seconds;
};

// interval (s) x values split into days, hours, minutes and seconds. The
// product of two 16-bit words always fits 32 unsigned bits.
void SplitRecordTime(uint16_t intervalS, uint16_t values, RecordTime* time);

// One data line: date, time and the eleven values of the frame separated by
// tabs, no tab after TEMP, then CR LF. Returns the length, or -1 when the
// line does not fit into size bytes (nothing usable is left in buf then).
int FormatRecordLine(char* buf, size_t size, const char* date, const char* time, const MeasuredFrame& m);
