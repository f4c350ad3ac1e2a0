#include "params/paramfile.h"

#include <cstring>

#include "link/frame.h"
#include "params/params.h"
#include "params/transfer.h"
#include "shell/paths.h"
#include "ui/ui.h"

namespace {

constexpr int kFieldWidth = 5; // every 16-bit value fits five digits
constexpr int kMessageBytes = 512;

constexpr const char* kDefaultName = "Parameter.ini";
constexpr const char* kFilter = "*.ini";
constexpr const char* kDialogTitle = "Parameter";

// A file is read here first, so that a short or damaged one never reaches the block.
uint16_t FileWords[ParameterBlockWords];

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

int WriteParameterFile(const char* path) {
    return ArrayToFile(path, ParameterBlock, VAL_UNSIGNED_SHORT_INTEGER, ParameterBlockWords, 1,
                       VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_COLUMNS, VAL_CONST_WIDTH, kFieldWidth, VAL_ASCII,
                       VAL_TRUNCATE);
}

int ReadParameterFile(const char* path, int* count) {
    const int found = FileToArray(path, FileWords, VAL_UNSIGNED_SHORT_INTEGER, ParameterBlockWords, 1,
                                  VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_COLUMNS, VAL_ASCII);
    if (count) *count = found < 0 ? 0 : found;
    if (found < 0) return PARAMFILE_UNREADABLE;
    if (found < ParameterBlockWords) return PARAMFILE_SHORT;
    std::memcpy(ParameterBlock, FileWords, sizeof FileWords);
    return PARAMFILE_OK;
}

int SaveParameterFile() {
    if (!ChooseParameterFile()) return PARAMFILE_NOT_CHOSEN;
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
    if (!ChooseParameterFile()) return PARAMFILE_NOT_CHOSEN;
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
