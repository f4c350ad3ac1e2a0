// Loading the fourteen panels and placing the child panels in the main window.
#include <cstdio>
#include <initializer_list>

#include "shell/callbacks.h"
#include "shell/helptexts.h"
#include "shell/paramview.h"
#include "shell/reactions.h"
#include "shell/startup.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kReasonBytes = 160; // the line that says why the program cannot start

// Places inside MAINP, in pixels: the left one below the navigation keys, the
// right one below the brand strip and the transfer and measuring keys.
constexpr int kLeftPlaceTop = 114;
constexpr int kLeftPlaceLeft = 8;
constexpr int kRightPlaceTop = 126;
constexpr int kRightPlaceLeft = 288;

struct PanelLoad {
    int* handle;
    int res;
    bool child; // embedded in MAINP
    const char* name;
};

// The load order: the main window, its children, then the top-level windows.
const PanelLoad kLoadOrder[] = {
    {&hMAINP, MAINP, false, "MAINP"},
    {&hPARAP, PARAP, true, "PARAP"},
    {&hTTP, TTP, true, "TTP"},
    {&hDATAP, DATAP, true, "DATAP"},
    {&hINTERFACEP, INTERFACEP, true, "INTERFACEP"},
    {&hRECP, RECP, true, "RECP"},
    {&hGRAPHP, GRAPHP, true, "GRAPHP"},
    {&hCALIBP1, CALIBP1, true, "CALIBP1"},
    {&hCALIBP2, CALIBP2, true, "CALIBP2"},
    {&hCALIBP3, CALIBP3, true, "CALIBP3"},
    {&hGFPANEL, GFPANEL, false, "GFPANEL"},
    {&hVECPANEL, VECPANEL, false, "VECPANEL"},
    {&hSCALEAXISP, SCALEAXISP, false, "SCALEAXISP"},
    {&hMONITORP, MONITORP, false, "MONITORP"},
};

} // namespace

int LoadAllPanels(const char* resourceFile) {
    InstallProgramReactions();
    RegisterCallbacks(kCallbackTable, kCallbackCount);
    RegisterPanelDefs(kPanelDefs, kPanelDefCount, kCtrlDefs, kCtrlDefCount);
    for (const PanelLoad& p : kLoadOrder) {
        int handle = LoadPanel(p.child ? hMAINP : 0, resourceFile, p.res);
        if (handle < 0) {
            char why[kReasonBytes];
            if (handle == UIE_FILE_NOT_FOUND)
                std::snprintf(why, sizeof why, "the resource file %s is missing", resourceFile);
            else if (handle == UIE_BAD_FILE && p.handle == &hMAINP)
                std::snprintf(why, sizeof why, "the resource file %s is damaged", resourceFile);
            else
                std::snprintf(why, sizeof why, "the panel %s of %s does not load", p.name, resourceFile);
            StartFailure(why);
            return kExitFailure;
        }
        *p.handle = handle;
    }
    ApplyParameterRanges();
    InstallShownOnlyHelp();
    return 0;
}

void PlacePanels() {
    SetPanelAttribute(hMAINP, ATTR_TITLE, kProgramTitle);
    for (int p : {hPARAP, hTTP, hINTERFACEP, hRECP, hCALIBP1, hCALIBP2})
        SetPanelPos(p, kLeftPlaceTop, kLeftPlaceLeft);
    for (int p : {hCALIBP3, hDATAP, hGRAPHP})
        SetPanelPos(p, kRightPlaceTop, kRightPlaceLeft);
}
