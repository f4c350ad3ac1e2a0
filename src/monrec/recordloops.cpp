// SPDX-License-Identifier: GPL-3.0-or-later
// The record loops: by interval (counted or continuous), triggered by the
// sensor's stream, and the single manual line.
#include "link/com232.h"
#include "link/frame.h"
#include "link/reconnect.h"
#include "live/acquisition.h"
#include "live/graphpanel.h"
#include "monrec/monrec_program.h"
#include "monrec/recorder.h"
#include "monrec/recordtexts.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr uint16_t kStreamOn = 1;
constexpr int kRunningColour = VAL_RED;
constexpr int kIdleColour = VAL_LT_GRAY;

double CycleStart = 0.0;      // Timer() at the start of the current interval cycle, s
uint32_t LinesLostInARow = 0; // lines not written since the last that was

// The controls a running interval record shows but does not let the operator change.
const int kLockedDuringRecord[] = {RECP_INTERVAL, RECP_VALUES, RECP_START};

void StartNewRecord() {
    RecordLinesDropped = 0;
    RecordLinesWritten = 0;
    DroppedAnswers = 0;
    LinesLostInARow = 0;
}

// A line the file does not take (a full disk, a share gone, the file held by
// another program) is dropped and the record goes on, so that an unattended
// record loses only those lines. The first loss and the return are logged once
// each; the count in between goes to the status line with every line lost.
int RecordLine() {
    const int line = AppendRecordLine();
    if (line == 1) {
        if (LinesLostInARow > 0)
            ShowFmt(MonrecShowStatusLine, "Record: lines are written again, %lu lines not written so far",
                    static_cast<unsigned long>(RecordLinesDropped));
        LinesLostInARow = 0;
        return line;
    }
    void (*show)(const char*) = LinesLostInARow++ == 0 ? MonrecShowStatusLine : MonrecShowStatusLineUnlogged;
    if (line == kLineHeldOut)
        ShowFmt(show, "Record: another program holds %.120s open, %lu lines not written", RecordFilePath,
                static_cast<unsigned long>(RecordLinesDropped));
    else if (show == MonrecShowStatusLine)
        ShowFmt(show,
                "Record: a line could not be written to %.100s, recording goes on; %lu lines not written",
                RecordFilePath, static_cast<unsigned long>(RecordLinesDropped));
    else
        ShowFmt(show, "Record: %lu lines not written to the file, recording goes on",
                static_cast<unsigned long>(RecordLinesDropped));
    return line;
}
} // namespace

int StartIntervalRecord() {
    if (!ConfirmPopup(kRecAttention, kRecRightFileText)) return 0;
    MessagePopup(kRecAttention, kRecFileNotOpenText);
    ReadRecordMode();
    UpdateRecordTime();
    if (RecordMode == kRecordCounted)
        ShowFmt(MonrecShowStatusLine, "Record started, %u values every %u s, file %.120s",
                static_cast<unsigned>(RecordValues), static_cast<unsigned>(RecordInterval), RecordFilePath);
    else
        ShowFmt(MonrecShowStatusLine, "Record started, continuous every %u s, file %.120s",
                static_cast<unsigned>(RecordInterval), RecordFilePath);
    for (int ctrl : kLockedDuringRecord)
        SetCtrlAttribute(hRECP, ctrl, ATTR_CTRL_MODE, VAL_INDICATOR);
    SetCtrlAttribute(hRECP, RECP_START, ATTR_CMD_BUTTON_COLOR, kRunningColour);
    RunIntervalRecord();
    ShowRecordEndMessage();
    for (int ctrl : kLockedDuringRecord)
        SetCtrlAttribute(hRECP, ctrl, ATTR_CTRL_MODE, VAL_HOT);
    SetCtrlAttribute(hRECP, RECP_START, ATTR_CMD_BUTTON_COLOR, kIdleColour);
    return 1;
}

void RunIntervalRecord() {
    RunFlag = 1;
    RecordedCount = 0;
    UpdateRecordTime();
    StartNewRecord();
    double counter = 0.0;
    SetCtrlVal(hRECP, RECP_COUNT, counter); // not the last record's count
    while (RunFlag == 1) {
        CycleStart = Timer();
        BuildRequest(kCmdReadData, 0, 0, 0);
        DataTransaction();
        if (BytesOutstanding != 0) {
            // No line for a frame that did not come: it would repeat the values of
            // the frame before under a new time. The time-out ends the record,
            // unless the sensor is to be found again: then the record goes on
            // with the next frame, and the gap shows in the line times.
            if (ReconnectEnabled && !EndFlag) {
                if (ReconnectLink(kReconnectNeverGiveUp) == kReconnected) continue;
                break;
            }
            LinkTimeout();
            break;
        }
        UnpackAnswerWords();
        DecodeDataAnswer();
        AppendGraphSample();
        ShowDataFrame();
        PlotSelectedSignal();
        // a line not written is counted, one held out by another program is not
        const int line = RecordLine();

        ReadRecordMode();
        if (line == kLineHeldOut) {
            // not counted: the record goes on to its values in the file
        } else if (RecordMode == kRecordCounted) {
            ++RecordedCount;
            SetCtrlVal(hRECP, RECP_RECORDED, static_cast<unsigned>(RecordedCount));
            SetCtrlVal(hRECP, RECP_REMAINING,
                       static_cast<int>(RecordValues) - static_cast<int>(RecordedCount));
            if (RecordedCount == RecordValues) RunFlag = 0;
        } else if (RecordMode == kRecordContinuous) {
            counter += 1.0;
            SetCtrlVal(hRECP, RECP_COUNT, counter);
        }
        WaitRecordInterval();
    }
}

void WaitRecordInterval() {
    double elapsed = 0.0;
    while (RecordInterval > elapsed) {
        elapsed = Timer() - CycleStart;
        ProcessSystemEvents();
        if (RunFlag == 0) return;
    }
}

void RunTriggeredRecord() {
    BuildRequest(kCmdStream, kStreamOn, 0, 0);
    WriteRequest();
    StartNewRecord();
    double counter = 0.0;
    SetCtrlVal(hRECP, RECP_COUNT, counter); // not the last record's count
    RunFlag = 1;
    while (RunFlag == 1) {
        // No time limit: only a lost link that is not found again ends the wait.
        const int got = AwaitStreamAnswer();
        if (got < 0) break;
        if (got == 0) continue;
        DecodeDataAnswer();
        AppendGraphSample();
        ShowDataFrame();
        PlotSelectedSignal();
        if (RecordLine() == kLineHeldOut) continue;
        counter += 1.0;
        SetCtrlVal(hRECP, RECP_COUNT, counter);
    }
}

void RecordManualFrame() {
    // No request: the line holds the frame that the last acquisition decoded.
    AppendGraphSample();
    if (AppendRecordLine() <= 0) {
        // Only lines in the file count.
        MessagePopup(kRecAttention, RecordFilePath[0] == '\0' ? kRecNoFileText : kRecLineNotWrittenText);
        return;
    }
    ++RecordedCount;
    SetCtrlVal(hRECP, RECP_RECORDED, static_cast<unsigned>(RecordedCount));
}
