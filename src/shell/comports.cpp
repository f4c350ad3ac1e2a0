// SPDX-License-Identifier: GPL-3.0-or-later
// The COM selector of the connection panel: the port numbers with a device on
// this machine first, named after it, then the plain numbers. The ring's values
// stay the port numbers, so ComPort and the settings file keep theirs.
#include "shell/connectpanel.h"

#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/ui.h"

namespace {
constexpr int kMaxListedPorts = kMaxComPorts + kComListPlainPorts;
ComPortEntry PortEntries[kMaxListedPorts];
} // namespace

// A number that is neither present nor plain (from the settings file) still shows.
static void ListPortNumber(int port) {
    int index = -1;
    if (port < 1 || port > kMaxComPorts) return;
    if (GetIndexFromValue(hINTERFACEP, INTERFACEP_COMPORT, &index, port) >= 0 && index >= 0) return;
    char label[kComLabelSize];
    Fmt(label, sizeof label, "COM%d", port);
    InsertListItem(hINTERFACEP, INTERFACEP_COMPORT, -1, label, port);
}

void FillComPortList(int selected) {
    int previous = 0;
    GetCtrlVal(hINTERFACEP, INTERFACEP_COMPORT, &previous);
    const int n = ComPortCatalogue(PortEntries, kMaxListedPorts);
    ClearListCtrl(hINTERFACEP, INTERFACEP_COMPORT);
    for (int i = 0; i < n; ++i)
        InsertListItem(hINTERFACEP, INTERFACEP_COMPORT, -1, PortEntries[i].label, PortEntries[i].port);
    ListPortNumber(previous);
    ListPortNumber(selected);
    // a number the selector cannot offer leaves it as it was
    if (SetCtrlVal(hINTERFACEP, INTERFACEP_COMPORT, selected) < 0)
        SetCtrlVal(hINTERFACEP, INTERFACEP_COMPORT, previous);
}
