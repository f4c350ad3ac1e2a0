// SEND and GET between the panels and the sensor's RAM or EEPROM.
#include "params/transfer.h"

#include <cstring>

#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "params/paramfile.h"
#include "params/params.h"
#include "shell/helptexts.h"
#include "shell/navigation.h"
#include "shell/panelrules.h"
#include "shell/paths.h"
#include "shell/statusline.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/ui.h"

uint16_t TransferTarget = TargetRam;

namespace {

// Words of the echo that each acknowledge compares.
constexpr int kAckWholeRequest = 18;
constexpr int kAckRow = 6;     // mark, command, row and three teach words
constexpr int kAckCommand = 2; // mark and command

constexpr double kEepromStoreWaitS = 0.5; // the sensor writes its EEPROM meanwhile

constexpr int kUnshownMessageBytes = 2048; // sixteen lines of name, word and text
constexpr int kShownTextBytes = 64;

// The parameter words by the captions of their controls.
const char* const kParamNames[ParamWords] = {
    "POWER",      "PMODE",   "AVERAGE",       "EVALMODE",     "HOLD",         "INTLIM",
    "MAXVEC-No.", "OUTMODE", "TRIGGER",       "EXTERN TEACH", "ANALOG BEGIN", "ANALOG END",
    "BIAS",       "ST TRSH", "PROFILE BEGIN", "PROFILE END",
};

// A word that a control cannot show (a code no item has, a number beyond the
// field's range) would silently become another one on the next SEND: the
// operator is told which, and SEND writes what the panel shows.
void ReportUnshownWords() {
    char message[kUnshownMessageBytes];
    int used = Fmt(message, sizeof message, "%s", " The panel cannot show these received values: \n");
    const int head = used;
    for (int w = 0; w < ParamWords; ++w) {
        uint16_t shown = 0;
        char text[kShownTextBytes];
        ShownParameterWord(w, &shown, text, sizeof text);
        const uint16_t received = w == PW_MAXVEC ? ReceivedMaxVec : ParameterSet[w];
        if (shown == received) continue;
        if (used < static_cast<int>(sizeof message))
            used += Fmt(message + used, sizeof message - used, " %s: received %u, the panel shows %s \n",
                        kParamNames[w], static_cast<unsigned>(received), text);
    }
    if (used == head) return;
    if (used < static_cast<int>(sizeof message))
        Fmt(message + used, sizeof message - used, "%s", " \n SEND writes what the panel shows.");
    MessagePopup("ATTENTION!", message);
}

void FlushSerialQueues() {
    if (LinkKind != kLinkKindRs232) return;
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
}

void WaitProcessingEvents(double seconds) {
    const double start = Timer();
    while (Timer() - start < seconds && !EndFlag)
        WaitForEvents(start + seconds);
}

} // namespace

namespace {

void SendToSensor() {
    RunFlag = 0;
    ReadParameterPanels();
    PackParameterBlock();
    FlushSerialQueues();

    BuildRequest(kCmdWriteParameters, 0, 0, 0);
    WriteRequest();
    AwaitAcknowledge(kAckWholeRequest);
    if (LinkOk == 0) return;

    for (uint16_t row = 0; row < TeachRows; ++row) {
        ProcessSystemEvents();
        BuildRequest(kCmdWriteTeachRow, row, 0, 0);
        WriteRequest();
        AwaitAcknowledge(kAckRow);
        if (LinkOk == 0) return;
    }

    if (TransferTarget == TargetEeprom) {
        BuildRequest(kCmdStoreEeprom, 0, 0, 0);
        WriteRequest();
        AwaitAcknowledge(kAckCommand);
        WaitProcessingEvents(kEepromStoreWaitS); // whatever the acknowledge gave
    }
}

void ReadFromSensor() {
    RunFlag = 0;
    LinkOk = 1;
    FlushSerialQueues();
    // Answers with a wrong mark or code are ignored: the models are kept as
    // they were, so that nothing old is shown as if it had been read.
    static uint16_t keptSet[ParamWords];
    static double keptTable[TeachRows][TeachColumns];
    std::memcpy(keptSet, ParameterSet, sizeof keptSet);
    std::memcpy(keptTable, TeachTable, sizeof keptTable);
    ParameterAnswersTaken = 0;

    if (TransferTarget == TargetEeprom) {
        BuildRequest(kCmdLoadEeprom, 0, 0, 0);
        WriteRequest();
        AwaitAcknowledge(kAckCommand);
        if (LinkOk == 0) return;
    }

    // Each answer is applied to the models as it arrives; the rows are decoded
    // with the EVALMODE that the parameter answer has just brought.
    BuildRequest(kCmdReadParameters, 0, 0, 0);
    ReadBackTransaction();
    if (LinkOk == 0) return;

    for (uint16_t row = 0; row < TeachRows; ++row) {
        BuildRequest(kCmdReadTeachRow, row, 0, 0);
        ReadBackTransaction();
        if (LinkOk == 0) return;
    }

    if (ParameterAnswersTaken == 0) {
        std::memcpy(ParameterSet, keptSet, sizeof keptSet);
        std::memcpy(TeachTable, keptTable, sizeof keptTable);
        MessagePopup("ATTENTION!",
                     " No parameters were received: \n the sensor's answers were not parameter answers. "
                     "\n The panels were not changed.");
        return;
    }
    ShowReceivedParameters();
}

const char* TargetName() {
    return TransferTarget == TargetEeprom ? "EEPROM" : "RAM";
}

} // namespace

void SendParameters() {
    SendToSensor();
    if (LinkOk == 1) {
        NoteParametersTransferred();
        ShowStatusLineF("Parameters sent to %s", TargetName());
    } else {
        ShowStatusLineF("SEND to %s: no answer", TargetName());
    }
}

void GetParameters() {
    ReadFromSensor();
    if (LinkOk != 1) {
        ShowStatusLineF("GET from %s: no answer", TargetName());
    } else if (ParameterAnswersTaken == 0) {
        ShowStatusLineF("GET from %s: nothing received", TargetName());
    } else {
        NoteParametersTransferred();
        ShowStatusLineF("Parameters read from %s", TargetName());
    }
}

void ReadParametersAtConnect() {
    // The sensor's RAM is what it works with; reading its EEPROM copy would
    // overwrite what was sent and not yet stored.
    const uint16_t target = TransferTarget;
    TransferTarget = TargetRam;
    GetParameters();
    TransferTarget = target;
}

void SendParameterWords() {
    for (int w = 0; w < ParamWords; ++w)
        ParameterBlock[w] = ParameterSet[w];
    FlushSerialQueues();
    BuildRequest(kCmdWriteParameters, 0, 0, 0);
    WriteRequest();
}

void ShowReceivedParameters() {
    SetCtrlVal(hPARAP, PARAP_EXTERNTEACH, static_cast<int>(ParameterSet[PW_EXTTEACH]));
    ApplyExternTeachView();
    ShowParameterPanels(); // the received TRIGGER, not what the list change left on the panel
    ApplyEvalModeView();
    ReportUnshownWords();
}

namespace {

const char* FileName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// The status line after a save or load of the FILE target.
void ReportFile(int outcome, const char* done, const char* side, const char* failed) {
    if (outcome == PARAMFILE_DONE) {
        NoteParametersTransferred();
        ShowStatusLineF("Parameters %s file %.120s", done, FileName(ParameterFilePath));
    } else {
        ShowStatusLineF("%s file: %s", side, outcome == PARAMFILE_NOT_CHOSEN ? "no file chosen" : failed);
    }
}

} // namespace

int CBF_ButtonSend(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        SetBusy(1);
        if (TransferTarget == TargetFile)
            ReportFile(SaveParameterFile(), "saved to", "SEND to", "not written");
        else
            SendParameters();
        SetBusy(0);
    } else if (event == EVENT_RIGHT_CLICK) {
        ShowHelpText("CBF_ButtonSend");
    }
    return 0;
}

int CBF_ButtonGet(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        SetBusy(1);
        if (TransferTarget == TargetFile)
            ReportFile(LoadParameterFile(), "loaded from", "GET from", "not read");
        else
            GetParameters();
        SetBusy(0);
    } else if (event == EVENT_RIGHT_CLICK) {
        ShowHelpText("CBF_ButtonGet");
    }
    return 0;
}
