// Loading the fourteen panels and placing the child panels in the main window.
#include <initializer_list>

#include "shell/callbacks.h"
#include "shell/reactions.h"
#include "shell/startup.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

// Places inside MAINP, in pixels.
constexpr int kLeftPlaceTop = 119;
constexpr int kLeftPlaceLeft = 8;
constexpr int kRightPlaceTop = 63;
constexpr int kRightPlaceLeft = 288;

struct PanelLoad {
    int* handle;
    int res;
    bool child; // embedded in MAINP
};

// The load order: the main window, its children, then the top-level windows.
const PanelLoad kLoadOrder[] = {
    {&hMAINP, MAINP, false},
    {&hPARAP, PARAP, true},
    {&hTTP, TTP, true},
    {&hDATAP, DATAP, true},
    {&hINTERFACEP, INTERFACEP, true},
    {&hRECP, RECP, true},
    {&hGRAPHP, GRAPHP, true},
    {&hCALIBP1, CALIBP1, true},
    {&hCALIBP2, CALIBP2, true},
    {&hCALIBP3, CALIBP3, true},
    {&hGFPANEL, GFPANEL, false},
    {&hVECPANEL, VECPANEL, false},
    {&hSCALEAXISP, SCALEAXISP, false},
    {&hMONITORP, MONITORP, false},
};

} // namespace

int LoadAllPanels(const char* resourceFile) {
    InstallProgramReactions();
    RegisterCallbacks(kCallbackTable, kCallbackCount);
    RegisterPanelDefs(kPanelDefs, kPanelDefCount, kCtrlDefs, kCtrlDefCount);
    for (const PanelLoad& p : kLoadOrder) {
        int handle = LoadPanel(p.child ? hMAINP : 0, resourceFile, p.res);
        if (handle < 0) return kExitFailure;
        *p.handle = handle;
    }
    return 0;
}

void PlacePanels() {
    SetPanelAttribute(hMAINP, ATTR_TITLE, kProgramTitle);
    for (int p : {hPARAP, hTTP, hINTERFACEP, hRECP, hCALIBP1, hCALIBP2})
        SetPanelPos(p, kLeftPlaceTop, kLeftPlaceLeft);
    for (int p : {hCALIBP3, hDATAP, hGRAPHP})
        SetPanelPos(p, kRightPlaceTop, kRightPlaceLeft);
}
