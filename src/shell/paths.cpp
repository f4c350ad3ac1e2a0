#include "shell/paths.h"

#include <cstdio>

#include "ui/ui.h"

char ProgramDir[kPathBufferBytes];
char DataDir[kPathBufferBytes];
char ServerHistoryPath[kPathBufferBytes];
char ComSettingsPath[kPathBufferBytes];
char RecordFilePath[kPathBufferBytes];
char ParameterFilePath[kPathBufferBytes];
char CalibFilePath[kPathBufferBytes];

namespace {
void CopyBounded(char* out, const char* in) {
    std::snprintf(out, kPathBufferBytes, "%s", in);
}
} // namespace

void BuildFilePaths() {
    GetProjectDir(ProgramDir, sizeof ProgramDir);
    // An installed program's folder is read-only: its files then go to the user's data folder.
    if (GetDataDir(DataDir, sizeof DataDir) < 0) CopyBounded(DataDir, ProgramDir);
    JoinPath(ServerHistoryPath, sizeof ServerHistoryPath, DataDir, "IPComboBox.cfg");
    JoinPath(ComSettingsPath, sizeof ComSettingsPath, DataDir, "ComSettings.cfg");
    JoinPath(RecordFilePath, sizeof RecordFilePath, DataDir, "RecordFile.dat");
    CopyBounded(ParameterFilePath, DataDir);
    CopyBounded(CalibFilePath, DataDir);
}
