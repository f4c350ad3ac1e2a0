// The parameter panels joined to the parameter model and its transfers: SEND
// and GET of the main window, the parameter-file dialogs, and the panels after
// a GET or a file load.
#include "shell/paramview.h"

#include <cstring>

#include "link/com232.h"
#include "link/frame.h"
#include "params/paramfile.h"
#include "params/params.h"
#include "params/transfer.h"
#include "shell/helptexts.h"
#include "shell/navigation.h"
#include "shell/panelrules.h"
#include "shell/paths.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kMessageBytes = 512;

constexpr const char* kDefaultName = "Parameter.ini";
constexpr const char* kFilter = "*.ini";
constexpr const char* kDialogTitle = "Parameter";

// Asks for the parameter file; on a choice the path goes into ParameterFilePath.
// Returns 0 when nothing was chosen.
int ChooseParameterFile() {
    char chosen[kPathBufferBytes] = "";
    const int result = FileSelectPopup(ParameterFilePath, kDefaultName, kFilter, kDialogTitle, VAL_OK_BUTTON,
                                       0, 0, 1, 1, chosen, sizeof chosen);
    if (result < VAL_NO_FILE_SELECTED) MessagePopup(kPathTooLongTitle, kPathTooLongText);
    if (result < 1 || chosen[0] == '\0') return 0;
    std::strncpy(ParameterFilePath, chosen, kPathBufferBytes - 1);
    ParameterFilePath[kPathBufferBytes - 1] = '\0';
    return 1;
}

} // namespace

void SendParameters() {
    RunFlag = 0;
    ReadParameterPanels();
    SendParameterSet();
}

void GetParameters() {
    GetParameterSet();
    if (LinkOk == 1) ShowReceivedParameters();
}

void ShowReceivedParameters() {
    SetCtrlVal(hPARAP, PARAP_EXTERNTEACH, static_cast<int>(ParameterSet[PW_EXTTEACH]));
    ApplyExternTeachView();
    ShowParameterPanels(); // the received TRIGGER, not what the list change left on the panel
    ApplyEvalModeView();
}

int CBF_ButtonSend(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        SetBusy(1);
        if (TransferTarget == TargetFile)
            SaveParameterFile();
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
            LoadParameterFile();
        else
            GetParameters();
        SetBusy(0);
    } else if (event == EVENT_RIGHT_CLICK) {
        ShowHelpText("CBF_ButtonGet");
    }
    return 0;
}

void SaveParameterFile() {
    if (!ChooseParameterFile()) return;
    ReadParameterPanels();
    PackParameterBlock();
    if (WriteParameterFile(ParameterFilePath) < 0) {
        char message[kMessageBytes];
        Fmt(message, sizeof message, " The parameter file could not be written: \n %s", ParameterFilePath);
        MessagePopup("ATTENTION!", message);
    }
}

void LoadParameterFile() {
    if (!ChooseParameterFile()) return;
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
        return;
    }
    UnpackParameterBlock();
    ShowReceivedParameters();
}
