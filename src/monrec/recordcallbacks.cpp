// SPDX-License-Identifier: GPL-3.0-or-later
// Callbacks of the recorder panel and the RECORDER button of the main window.
#include "link/com232.h"
#include "live/acquisition.h"
#include "live/graphpanel.h"
#include "monrec/monrec_callbacks.h"
#include "monrec/monrec_program.h"
#include "monrec/recorder.h"
#include "monrec/recordtexts.h"
#include "ui/childpanels.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr int kRunningColour = VAL_RED;
constexpr int kIdleColour = VAL_LT_GRAY;

} // namespace

int CBF_ButtonRecorder(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        ApplyRecordModeView();
        if (RecordMode == kRecordCounted) UpdateRecordTime();
        MonrecShowChildPanel(CHILD_RECP, CHILD_RESTORE);
    }
    return 0;
}

int CBF_EditSelectDataRec(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        RunFlag = 0; // a running GO, record or monitor loop ends
        ReadRecordMode();
        if (RecordMode == kRecordManual) {
            RecordedCount = 0;
            SetCtrlVal(hRECP, RECP_RECORDED, 0u);
        }
        if (RecordMode == kRecordCounted) UpdateRecordTime();
        ApplyRecordModeView();
        ClearGraphPanel();
    }
    return 0;
}

int CBF_EditRecFormat(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) SelectRecordFormat();
    return 0;
}

int CBF_EditInterval(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) UpdateRecordTime();
    return 0;
}

int CBF_EditRecVal(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) UpdateRecordTime();
    return 0;
}

int CBF_ButtonSelRecFile(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) SelectRecordFile();
    return 0;
}

namespace {
void ReportRecordEnd() {
    if (RecordFilePath[0] == '\0')
        MonrecShowStatusLine("Record: no file chosen");
    else if (RecordLinesDropped == 0)
        ShowFmt(MonrecShowStatusLine, "Record ended, file %.120s, %lu lines written, %lu answers dropped",
                RecordFilePath, static_cast<unsigned long>(RecordLinesWritten),
                static_cast<unsigned long>(DroppedAnswers));
    else
        ShowFmt(MonrecShowStatusLine,
                "Record ended, file %.80s, %lu lines written, %lu lines not written, %lu answers dropped",
                RecordFilePath, static_cast<unsigned long>(RecordLinesWritten),
                static_cast<unsigned long>(RecordLinesDropped), static_cast<unsigned long>(DroppedAnswers));
}
} // namespace

int CBF_ButtonStartRecord(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        if (!RecordFileInForce()) return 0; // before any question: nothing runs
        MonrecSetBusy(1);
        ClearGraphPanel();
        if (StartIntervalRecord()) ReportRecordEnd();
        MonrecSetBusy(0);
    }
    return 0;
}

int CBF_ButtonStopRecord(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) RunFlag = 0;
    return 0;
}

int CBF_ButtonStopTrigRec(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) RunFlag = 0;
    return 0;
}

int CBF_ButtonStartTrigRec(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        if (!RecordFileInForce()) return 0;
        if (!ConfirmPopup(kRecAttention, kRecRightFileText)) return 0;
        MonrecSetBusy(1);
        MessagePopup(kRecAttention, kRecTrigFileNotOpenText);
        ShowFmt(MonrecShowStatusLine, "Record started, triggered, file %.120s", RecordFilePath);
        SetCtrlAttribute(hRECP, RECP_STARTTRIG, ATTR_CMD_BUTTON_COLOR, kRunningColour);
        RunTriggeredRecord();
        StreamOff();
        ShowRecordEndMessage();
        ReportRecordEnd();
        SetCtrlAttribute(hRECP, RECP_STARTTRIG, ATTR_CMD_BUTTON_COLOR, kIdleColour);
        MonrecSetBusy(0);
    }
    return 0;
}

int CBF_ButtonManualRecord(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        if (!RecordFileInForce()) return 0;
        SetCtrlAttribute(hRECP, RECP_MANUAL, ATTR_DIMMED, 1);
        RecordManualFrame();
        SetCtrlAttribute(hRECP, RECP_MANUAL, ATTR_DIMMED, 0);
    }
    return 0;
}

int CBF_DispRecFile(int, int, int, int, int) {
    return 0;
}
int CBF_DispRecordTime(int, int, int, int, int) {
    return 0;
}
int CBF_DispRecordedValues(int, int, int, int, int) {
    return 0;
}
int CBF_DispRemaining(int, int, int, int, int) {
    return 0;
}
