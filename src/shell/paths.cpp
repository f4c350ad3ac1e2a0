// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/paths.h"

#include "monrec/quality.h"
#include "shell/connectpanel.h"
#include "shell/eventlog.h"
#include "shell/plantlink.h"

#include <cstdio>

#include "ui/ui.h"

char ProgramDir[kPathBufferBytes];
char DataDir[kPathBufferBytes];
char ParameterFilePath[kPathBufferBytes];

namespace {
void CopyBounded(char* out, const char* in) {
    std::snprintf(out, kPathBufferBytes, "%s", in);
}
} // namespace

int BuildFilePaths() {
    if (GetProjectDir(ProgramDir, sizeof ProgramDir) < 0) ProgramDir[0] = '\0';
    // An installed program's folder is read-only: its files then go to the user's data folder.
    if (GetDataDir(DataDir, sizeof DataDir) < 0) CopyBounded(DataDir, ProgramDir);
    int fits = DataDir[0] != '\0';
    fits &= JoinPath(ServerHistoryPath, sizeof ServerHistoryPath, DataDir, "IPComboBox.cfg");
    fits &= JoinPath(ComSettingsPath, sizeof ComSettingsPath, DataDir, "ComSettings.cfg");
    fits &= JoinPath(RecordFilePath, sizeof RecordFilePath, DataDir, "RecordFile.dat");
    fits &= JoinPath(ReconnectSettingsPath, sizeof ReconnectSettingsPath, DataDir, "Reconnect.cfg");
    fits &= JoinPath(MonitorSettingsPath, sizeof MonitorSettingsPath, DataDir, "MonitorQuality.cfg");
    fits &= JoinPath(PlantSettingsPath, sizeof PlantSettingsPath, DataDir, "PlantLink.cfg");
    CopyBounded(ParameterFilePath, DataDir);
    CopyBounded(EventLogDir, DataDir);
    CopyBounded(CalibFilePath, DataDir);
    return fits;
}
