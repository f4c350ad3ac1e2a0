// Callbacks of the recorder panel and the RECORDER button of the main window.
#include "link/com232.h"
#include "live/acquisition.h"
#include "live/graphpanel.h"
#include "monrec/recorder.h"
#include "monrec/recordtexts.h"
#include "shell/callbacks.h"
#include "shell/helptexts.h"
#include "shell/navigation.h"
#include "shell/paths.h"
#include "shell/statusline.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr int kRecorderPanel = 5; // ShowChildPanel number of RECP
constexpr int kRunningColour = VAL_RED;
constexpr int kIdleColour = VAL_LT_GRAY;

int HelpOnly(int event, const char* callback) {
    if (event == EVENT_RIGHT_CLICK) ShowHelpText(callback);
    return 0;
}
} // namespace

int CBF_ButtonRecorder(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        ApplyRecordModeView();
        if (RecordMode == kRecordCounted) UpdateRecordTime();
        ShowChildPanel(kRecorderPanel, 1);
    }
    return HelpOnly(event, "CBF_ButtonRecorder");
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
    return HelpOnly(event, "CBF_EditSelectDataRec");
}

int CBF_EditRecFormat(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) SelectRecordFormat();
    return HelpOnly(event, "CBF_EditRecFormat");
}

int CBF_EditInterval(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) UpdateRecordTime();
    return HelpOnly(event, "CBF_EditInterval");
}

int CBF_EditRecVal(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) UpdateRecordTime();
    return HelpOnly(event, "CBF_EditRecVal");
}

int CBF_ButtonSelRecFile(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) SelectRecordFile();
    return HelpOnly(event, "CBF_ButtonSelRecFile");
}

namespace {
void ReportRecordEnd() {
    if (RecordFilePath[0] == '\0')
        ShowStatusLine("Record: no file chosen");
    else
        ShowStatusLineF("Record ended, file %.120s, %lu lines written, %lu answers dropped", RecordFilePath,
                        static_cast<unsigned long>(RecordLinesWritten),
                        static_cast<unsigned long>(DroppedAnswers));
}
} // namespace

int CBF_ButtonStartRecord(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        if (!RecordFileInForce()) return 0; // before any question: nothing runs
        SetBusy(1);
        ClearGraphPanel();
        if (StartIntervalRecord()) ReportRecordEnd();
        SetBusy(0);
    }
    return HelpOnly(event, "CBF_ButtonStartRecord");
}

int CBF_ButtonStopRecord(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) RunFlag = 0;
    return HelpOnly(event, "CBF_ButtonStopRecord");
}

int CBF_ButtonStopTrigRec(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) RunFlag = 0;
    return HelpOnly(event, "CBF_ButtonStopTrigRec");
}

int CBF_ButtonStartTrigRec(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        if (!RecordFileInForce()) return 0;
        if (!ConfirmPopup(kRecAttention, kRecRightFileText)) return 0;
        SetBusy(1);
        MessagePopup(kRecAttention, kRecTrigFileNotOpenText);
        ShowStatusLineF("Record started, triggered, file %.120s", RecordFilePath);
        SetCtrlAttribute(hRECP, RECP_STARTTRIG, ATTR_CMD_BUTTON_COLOR, kRunningColour);
        RunTriggeredRecord();
        StreamOff();
        ShowRecordEndMessage();
        ReportRecordEnd();
        SetCtrlAttribute(hRECP, RECP_STARTTRIG, ATTR_CMD_BUTTON_COLOR, kIdleColour);
        SetBusy(0);
    }
    return HelpOnly(event, "CBF_ButtonStartTrigRec");
}

int CBF_ButtonManualRecord(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        if (!RecordFileInForce()) return 0;
        SetCtrlAttribute(hRECP, RECP_MANUAL, ATTR_DIMMED, 1);
        RecordManualFrame();
        SetCtrlAttribute(hRECP, RECP_MANUAL, ATTR_DIMMED, 0);
    }
    return HelpOnly(event, "CBF_ButtonManualRecord");
}

int CBF_DispRecFile(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispRecFile");
}
int CBF_DispRecordTime(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispRecordTime");
}
int CBF_DispRecordedValues(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispRecordedValues");
}
int CBF_DispRemaining(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispRemaining");
}
