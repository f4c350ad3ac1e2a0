// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter panels joined to the parameter model and its transfers: SEND
// and GET of the main window, the parameter-file dialogs, and the panels after
// a GET or a file load.
#include "shell/paramview.h"

#include <cstring>

#include "link/com232.h"
#include "link/frame.h"
#include "params/paramfile.h"
#include "params/paramrange.h"
#include "params/params.h"
#include "params/transfer.h"
#include "shell/navigation.h"
#include "shell/panelrules.h"
#include "shell/paths.h"
#include "shell/statusline.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kMessageBytes = 512;
constexpr int kUnshownMessageBytes = 2048; // sixteen lines of name, word and text
constexpr int kShownTextBytes = 64;
constexpr int kWrongRowTextBytes = 256;

constexpr const char* kDefaultName = "Parameter.ini";
constexpr const char* kFilter = "*.ini";
constexpr const char* kDialogTitle = "Parameter";

// Asks for the parameter file (button VAL_SAVE_BUTTON to save, VAL_OK_BUTTON to
// load); on a choice the path goes into ParameterFilePath. Returns 0 when nothing
// was chosen.
int ChooseParameterFile(int button) {
    char chosen[kPathBufferBytes] = "";
    const int result = FileSelectPopup(ParameterFilePath, kDefaultName, kFilter, kDialogTitle, button, 0, 0,
                                       1, 1, chosen, sizeof chosen);
    if (result < VAL_NO_FILE_SELECTED) MessagePopup(kPathTooLongTitle, kPathTooLongText);
    if (result < 1 || chosen[0] == '\0') return 0;
    std::strncpy(ParameterFilePath, chosen, kPathBufferBytes - 1);
    ParameterFilePath[kPathBufferBytes - 1] = '\0';
    return 1;
}

} // namespace

// The parameter words by the captions of their controls.
const char* ParameterCaption(int w) {
    return w >= 0 && w < ParamWords ? ParamRanges[w].name : "";
}

namespace {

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
                        ParamRanges[w].name, static_cast<unsigned>(received), text);
    }
    if (used == head) return;
    if (used < static_cast<int>(sizeof message))
        Fmt(message + used, sizeof message - used, "%s", " \n SEND writes what the panel shows.");
    MessagePopup("ATTENTION!", message);
}

const char* TargetName() {
    return TransferTarget == TargetEeprom ? "EEPROM" : "RAM";
}

const char* FileName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// The status line after a save or load of the FILE target.
void ReportFile(int outcome, const char* done, const char* side, const char* failed) {
    if (outcome == PARAMFILE_DONE) {
        // A file is not the sensor: the marks keep saying where the panels
        // differ from what the sensor holds.
        MarkEditedParameters();
        ShowStatusLineF("Parameters %s file %.120s", done, FileName(ParameterFilePath));
    } else {
        ShowStatusLineF("%s file: %s", side, outcome == PARAMFILE_NOT_CHOSEN ? "no file chosen" : failed);
    }
}

} // namespace

void SendParameters() {
    RunFlag = 0;
    ReadParameterPanels();
    SendParameterSet();
    if (LinkOk == 1) {
        NoteParametersTransferred();
        ShowStatusLineF("Parameters sent to %s", TargetName());
    } else {
        ShowStatusLineF("SEND to %s: %s", TargetName(), SendEchoWrong ? "wrong echo" : "no answer");
        NoteParametersConfirmed(SendConfirmed); // what the sensor confirmed is no longer unsent
        // The sensor holds part of the new set: the operator learns which part.
        char held[kMessageBytes];
        DescribeStoppedSend(held, sizeof held);
        char text[kMessageBytes + kShownTextBytes + kTransferStepBytes];
        Fmt(text, sizeof text, " SEND stopped at %s. \n %s ", TransferStep, held);
        MessagePopup("ATTENTION!", text);
    }
}

void GetParameters() {
    GetParameterSet();
    if (LinkOk != 1) {
        ShowStatusLineF("GET from %s: no answer", TargetName());
    } else if (WrongAnswerRow >= 0) {
        char text[kWrongRowTextBytes];
        Fmt(text, sizeof text,
            " GET stopped: the sensor answered the read of %s \n with row %d. "
            "\n The panels were not changed. ",
            TransferStep, static_cast<int>(WrongAnswerRow) + 1);
        MessagePopup("ATTENTION!", text);
        ShowStatusLineF("GET from %s: wrong answer to %s", TargetName(), TransferStep);
    } else if (ParameterAnswersTaken == 0) {
        // the models were kept as they were: nothing old is shown as if read
        MessagePopup("ATTENTION!",
                     " No parameters were received: \n the sensor's answers were not parameter answers. "
                     "\n The panels were not changed.");
        ShowStatusLineF("GET from %s: nothing received", TargetName());
    } else {
        ShowReceivedParameters();
        NoteParametersTransferred();
        ShowStatusLineF("Parameters read from %s", TargetName());
    }
}

int KeepPanelsAtConnect = 0;

void ReadParametersAtConnect() {
    if (KeepPanelsAtConnect) return; // the operator keeps the fields edited and not sent
    // The sensor's RAM is what it works with; reading its EEPROM copy would
    // overwrite what was sent and not yet stored.
    const uint16_t target = TransferTarget;
    TransferTarget = TargetRam;
    GetParameters();
    TransferTarget = target;
}

int AskReplaceEditedFields() {
    char names[kMessageBytes];
    if (EditedFieldNames(names, sizeof names) == 0) return 1;
    char question[kUnshownMessageBytes];
    Fmt(question, sizeof question,
        " These fields were edited and not sent: \n %s \n \n The connection reads the sensor's parameters "
        "into the panels. \n Replace the edited fields with what the sensor holds? \n \n (No: connect and "
        "keep the panels as they are.)",
        names);
    return ConfirmPopup("CONFIRM!", question);
}

void ShowReceivedParameters() {
    SetCtrlVal(hPARAP, PARAP_EXTERNTEACH, static_cast<int>(ParameterSet[PW_EXTTEACH]));
    ApplyExternTeachView();
    ShowParameterPanels(); // the received TRIGGER, not what the list change left on the panel
    ApplyEvalModeView();
    ReportUnshownWords();
}

int CBF_ButtonSend(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        SetBusy(1);
        if (TransferTarget == TargetFile)
            ReportFile(SaveParameterFile(), "saved to", "SEND to", "not written");
        else
            SendParameters();
        SetBusy(0);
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
    }
    return 0;
}

int SaveParameterFile() {
    if (!ChooseParameterFile(VAL_SAVE_BUTTON)) return PARAMFILE_NOT_CHOSEN;
    ReadParameterPanels();
    PackParameterBlock();
    if (WriteParameterFile(ParameterFilePath) < 0) {
        char message[kMessageBytes];
        Fmt(message, sizeof message, " The parameter file could not be written: \n %s", ParameterFilePath);
        MessagePopup("ATTENTION!", message);
        return PARAMFILE_FAILED;
    }
    return PARAMFILE_DONE;
}

int LoadParameterFile() {
    if (!ChooseParameterFile(VAL_OK_BUTTON)) return PARAMFILE_NOT_CHOSEN;
    int count = 0;
    const int result = ReadParameterFile(ParameterFilePath, &count);
    if (result != PARAMFILE_OK) {
        char message[kMessageBytes];
        if (result == PARAMFILE_SHORT)
            Fmt(message, sizeof message,
                " The parameter file holds only %d of %d values: \n %s \n \n The parameters were not "
                "changed.",
                count, ParameterBlockWords, ParameterFilePath);
        else
            Fmt(message, sizeof message,
                " The parameter file cannot be read, is damaged \n or holds a value above 65535: \n %s \n \n "
                "The parameters were not changed.",
                ParameterFilePath);
        MessagePopup("ATTENTION!", message);
        return PARAMFILE_FAILED;
    }
    UnpackParameterBlock();
    ShowReceivedParameters();
    return PARAMFILE_DONE;
}
