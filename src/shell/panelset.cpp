// SPDX-License-Identifier: GPL-3.0-or-later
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
    bool child;   // embedded in MAINP
    bool atStart; // on the screen at start
    const char* name;
};

// The load order: the main window, its children, then the top-level windows;
// those on the screen at start first.
const PanelLoad kLoadOrder[] = {
    {&hMAINP, MAINP, false, true, "MAINP"},
    {&hPARAP, PARAP, true, true, "PARAP"},
    {&hDATAP, DATAP, true, true, "DATAP"},
    {&hTTP, TTP, true, false, "TTP"},
    {&hINTERFACEP, INTERFACEP, true, false, "INTERFACEP"},
    {&hRECP, RECP, true, false, "RECP"},
    {&hGRAPHP, GRAPHP, true, false, "GRAPHP"},
    {&hCALIBP1, CALIBP1, true, false, "CALIBP1"},
    {&hCALIBP2, CALIBP2, true, false, "CALIBP2"},
    {&hCALIBP3, CALIBP3, true, false, "CALIBP3"},
    {&hGFPANEL, GFPANEL, false, false, "GFPANEL"},
    {&hVECPANEL, VECPANEL, false, false, "VECPANEL"},
    {&hSCALEAXISP, SCALEAXISP, false, false, "SCALEAXISP"},
    {&hMONITORP, MONITORP, false, false, "MONITORP"},
    {&hPLANTP, PLANTP, false, false, "PLANTP"},
};

int LoadPanels(const char* resourceFile, bool atStart) {
    for (const PanelLoad& p : kLoadOrder) {
        if (p.atStart != atStart) continue;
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

} // namespace

int LoadStartPanels(const char* resourceFile) {
    InstallProgramReactions();
    RegisterCallbacks(kCallbackTable, kCallbackCount);
    RegisterHelpRule(ShowHelpText); // a right click shows the entry of the control's callback
    RegisterPanelDefs(kPanelDefs, kPanelDefCount, kCtrlDefs, kCtrlDefCount);
    return LoadPanels(resourceFile, true);
}

int LoadOtherPanels(const char* resourceFile) {
    return LoadPanels(resourceFile, false);
}

int LoadAllPanels(const char* resourceFile) {
    return LoadStartPanels(resourceFile) < 0 ? kExitFailure : LoadOtherPanels(resourceFile);
}

namespace {
bool LoadedAtStart(int handle) {
    for (const PanelLoad& p : kLoadOrder)
        if (*p.handle == handle) return p.atStart;
    return false;
}

// A child panel is placed once: its place is where it grows from.
void PlaceChildPanels(bool all) {
    for (int p : {hPARAP, hTTP, hINTERFACEP, hRECP, hCALIBP1, hCALIBP2})
        if (all || !LoadedAtStart(p)) SetPanelPos(p, kLeftPlaceTop, kLeftPlaceLeft);
    for (int p : {hCALIBP3, hDATAP, hGRAPHP})
        if (all || !LoadedAtStart(p)) SetPanelPos(p, kRightPlaceTop, kRightPlaceLeft);
}
} // namespace

void PlacePanels() {
    SetPanelAttribute(hMAINP, ATTR_TITLE, kProgramTitle);
    PlaceChildPanels(true);
}

void PlaceOtherPanels() {
    PlaceChildPanels(false);
}
