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

int BuildFilePaths() {
    if (GetProjectDir(ProgramDir, sizeof ProgramDir) < 0) ProgramDir[0] = '\0';
    int fits = ProgramDir[0] != '\0';
    fits &= JoinPath(ServerHistoryPath, sizeof ServerHistoryPath, ProgramDir, "IPComboBox.cfg");
    fits &= JoinPath(ComSettingsPath, sizeof ComSettingsPath, ProgramDir, "ComSettings.cfg");
    fits &= JoinPath(RecordFilePath, sizeof RecordFilePath, ProgramDir, "RecordFile.dat");
    CopyBounded(ParameterFilePath, ProgramDir);
    CopyBounded(CalibFilePath, ProgramDir);
    return fits;
}
