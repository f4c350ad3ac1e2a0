// The COM selector of the connection panel: the port numbers with a device on
// this machine first, named after it, then the plain numbers. The ring's values
// stay the port numbers, so ComPort and the settings file keep theirs.
#include "link/connect.h"

#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/ui.h"

namespace {
constexpr int kMaxListedPorts = kMaxComPorts + kComListPlainPorts;
ComPortEntry PortEntries[kMaxListedPorts];
} // namespace

void FillComPortList(int selected) {
    const int n = ComPortCatalogue(PortEntries, kMaxListedPorts);
    ClearListCtrl(hINTERFACEP, INTERFACEP_COMPORT);
    bool listed = false;
    for (int i = 0; i < n; ++i) {
        InsertListItem(hINTERFACEP, INTERFACEP_COMPORT, -1, PortEntries[i].label, PortEntries[i].port);
        if (PortEntries[i].port == selected) listed = true;
    }
    // a number from the settings file that is neither present nor plain still shows
    if (!listed && selected >= 1 && selected <= kMaxComPorts) {
        char label[kComLabelSize];
        Fmt(label, sizeof label, "COM%d", selected);
        InsertListItem(hINTERFACEP, INTERFACEP_COMPORT, -1, label, selected);
    }
    SetCtrlVal(hINTERFACEP, INTERFACEP_COMPORT, selected);
}
