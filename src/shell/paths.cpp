#include "shell/paths.h"

#include <cstdio>

#include "ui/ui.h"

char ProgramDir[kPathBufferBytes];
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
    JoinPath(ServerHistoryPath, sizeof ServerHistoryPath, ProgramDir, "IPComboBox.cfg");
    JoinPath(ComSettingsPath, sizeof ComSettingsPath, ProgramDir, "ComSettings.cfg");
    JoinPath(RecordFilePath, sizeof RecordFilePath, ProgramDir, "RecordFile.dat");
    CopyBounded(ParameterFilePath, ProgramDir);
    CopyBounded(CalibFilePath, ProgramDir);
}
