// SPDX-License-Identifier: GPL-3.0-or-later
// The RECP controls of the selected record mode and the duration of a counted record.
#include "monrec/recorder.h"
#include "monrec/recordformat.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

// The controls that depend on the mode, and which modes show each of them.
struct ModeControl {
    int ctrl;
    bool shown[4]; // modes 0 counted, 1 continuous, 2 manual, 3 triggered
};
const ModeControl kModeControls[] = {
    {RECP_INTERVAL, {true, true, false, false}},   {RECP_VALUES, {true, false, false, false}},
    {RECP_TIMEFRAME, {true, false, false, false}}, {RECP_DAYS, {true, false, false, false}},
    {RECP_HOURS, {true, false, false, false}},     {RECP_MINUTES, {true, false, false, false}},
    {RECP_SECONDS, {true, false, false, false}},   {RECP_RECORDED, {true, false, true, false}},
    {RECP_COUNT, {false, true, false, true}},      {RECP_REMAINING, {true, false, false, false}},
    {RECP_START, {true, true, false, false}},      {RECP_STOP, {true, true, false, false}},
    {RECP_STARTTRIG, {false, false, false, true}}, {RECP_STOPTRIG, {false, false, false, true}},
    {RECP_MANUAL, {false, false, true, false}},
};
constexpr uint16_t kModes = 4;
constexpr uint32_t kMaxWord = 0xFFFF;

// A field value above the 16 bits of its word is kept at 65535 s (or values),
// not wrapped to a short interval.
uint16_t ReadWordField(int ctrl) {
    uint32_t v = 0;
    GetCtrlVal(hRECP, ctrl, &v);
    return static_cast<uint16_t>(v > kMaxWord ? kMaxWord : v);
}

} // namespace

uint16_t RecordMode = kRecordCounted;
uint16_t RecordInterval = 0;
uint16_t RecordValues = 0;
uint16_t RecordedCount = 0;

void ReadRecordMode() {
    GetCtrlVal(hRECP, RECP_MODE, &RecordMode);
}

void UpdateRecordTime() {
    RecordInterval = ReadWordField(RECP_INTERVAL);
    RecordValues = ReadWordField(RECP_VALUES);
    SetCtrlVal(hRECP, RECP_RECORDED, 0u);
    SetCtrlVal(hRECP, RECP_REMAINING, static_cast<unsigned>(RecordValues));
    RecordTime t;
    SplitRecordTime(RecordInterval, RecordValues, &t);
    SetCtrlVal(hRECP, RECP_DAYS, static_cast<unsigned>(t.days));
    SetCtrlVal(hRECP, RECP_HOURS, static_cast<unsigned>(t.hours));
    SetCtrlVal(hRECP, RECP_MINUTES, static_cast<unsigned>(t.minutes));
    SetCtrlVal(hRECP, RECP_SECONDS, static_cast<unsigned>(t.seconds));
}

void ApplyRecordModeView() {
    ReadRecordMode();
    if (RecordMode >= kModes) return;
    for (const ModeControl& c : kModeControls)
        SetCtrlAttribute(hRECP, c.ctrl, ATTR_VISIBLE, c.shown[RecordMode] ? 1 : 0);
}
