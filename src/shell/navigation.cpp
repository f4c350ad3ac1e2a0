// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/navigation.h"

#include "calib/calib_state.h"
#include "link/com232.h"
#include "ui/childpanels.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kNavColour = VAL_LT_GRAY;  // every navigation button
constexpr int kCurrentColour = VAL_GRAY; // the button of the panel shown

struct CtrlRef {
    const int* panel;
    int ctrl;
};

// The six command buttons whose colour marks the current panel.
const CtrlRef kNavButtons[] = {
    {&hMAINP, MAINP_CONNECT},   {&hMAINP, MAINP_PARA},     {&hMAINP, MAINP_TEACHTABLE},
    {&hMAINP, MAINP_CALIBRATE}, {&hMAINP, MAINP_RECORDER}, {&hMAINP, MAINP_MONITOR},
};

// The panels that share the left-hand place, and the ones hidden with them.
const int* const kLeftPanels[] = {&hINTERFACEP, &hPARAP, &hTTP, &hCALIBP1, &hCALIBP2, &hCALIBP3, &hRECP};

// Every control that starts a long operation or changes its settings.
const CtrlRef kBusyList[] = {
    {&hMAINP, MAINP_SEND},
    {&hMAINP, MAINP_GET},
    {&hMAINP, MAINP_GO},
    {&hMAINP, MAINP_RAM},
    {&hMAINP, MAINP_EEPROM},
    {&hMAINP, MAINP_FILE},
    {&hDATAP, DATAP_PROFILE},
    {&hINTERFACEP, INTERFACEP_TRYCONNECT},
    {&hINTERFACEP, INTERFACEP_BAUDRATE},
    {&hINTERFACEP, INTERFACEP_ACCEPT},
    {&hINTERFACEP, INTERFACEP_CHANGEBAUD},
    {&hRECP, RECP_SELFILE},
    {&hRECP, RECP_MODE},
    {&hRECP, RECP_START},
    {&hRECP, RECP_STARTTRIG},
    {&hCALIBP1, CALIBP1_REF1},
    {&hCALIBP1, CALIBP1_REF2},
    {&hCALIBP1, CALIBP1_OTHERSYSTEM},
    {&hCALIBP2, CALIBP2_READ},
    {&hCALIBP2, CALIBP2_WRITE},
    {&hCALIBP3, CALIBP3_SENDREF1},
    {&hCALIBP3, CALIBP3_SENDREF2},
    {&hMONITORP, MONITORP_START},
    // the window size of the trend: changing it while a run lasts would mix windows
    {&hMONITORP, MONITORP_SCANS},
};

// ACCEPT and the baud-rate change follow the link (dimmed until the sensor has
// answered) and the busy state (dimmed while it lasts): what the link asks for
// during a busy state is kept and shown when it ends.
int gBusy = 0;
int gAcceptDimmed = 1;
int gBaudChangeDimmed = 1;

int IsLinkSetting(const CtrlRef& c) {
    return c.panel == &hINTERFACEP && (c.ctrl == INTERFACEP_ACCEPT || c.ctrl == INTERFACEP_CHANGEBAUD);
}

void ShowLinkSettings() {
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED, gAcceptDimmed);
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_DIMMED, gBaudChangeDimmed);
}

void Highlight(int ctrl, int panel) {
    SetCtrlAttribute(hMAINP, ctrl, ATTR_CMD_BUTTON_COLOR, kCurrentColour);
    DisplayPanel(panel);
}

// The navigation button of child panel n (0: none).
int NavButtonOf(int n) {
    static const int kButtons[] = {
        0, MAINP_CONNECT, MAINP_PARA, MAINP_TEACHTABLE, MAINP_CALIBRATE, MAINP_RECORDER};
    return n >= CHILD_INTERFACEP && n <= CHILD_RECP ? kButtons[n] : 0;
}

} // namespace

void ShowChildPanel(int n, int restore) {
    // Each button gets its colour once: a button repainted in a new palette on
    // every call would add to the style's pixmap cache at each time-out.
    for (const CtrlRef& b : kNavButtons)
        SetCtrlAttribute(*b.panel, b.ctrl, ATTR_CMD_BUTTON_COLOR,
                         b.ctrl == NavButtonOf(n) ? kCurrentColour : kNavColour);
    for (const int* p : kLeftPanels)
        HidePanel(*p);

    if (OtherSystemMode == 1 && restore == CHILD_RESTORE) {
        RestoreSavedCalibParams();
        if (LinkOk == 0) {
            // The sensor did not take the saved parameters: the time-out reaction
            // has already shown the connection panel, which stays the only one.
            OtherSystemMode = 0;
            return;
        }
    }
    OtherSystemMode = 0;
    if (n != CHILD_CALIBP1) CalibParamsHeld = 0; // the operator left the calibration

    switch (n) {
    case CHILD_INTERFACEP:
        SetCtrlAttribute(hMAINP, MAINP_CONNECT, ATTR_CMD_BUTTON_COLOR, kCurrentColour);
        DimLinkSetting(INTERFACEP_ACCEPT);
        DimLinkSetting(INTERFACEP_CHANGEBAUD);
        DisplayPanel(hINTERFACEP);
        break;
    case CHILD_PARAP:
        Highlight(MAINP_PARA, hPARAP);
        break;
    case CHILD_TTP:
        Highlight(MAINP_TEACHTABLE, hTTP);
        break;
    case CHILD_CALIBP1:
        Highlight(MAINP_CALIBRATE, hCALIBP1);
        break;
    case CHILD_RECP:
        Highlight(MAINP_RECORDER, hRECP);
        break;
    default:
        break; // the left-hand place stays empty
    }
}

void SetBusy(int on) {
    if (on && !gBusy) {
        GetCtrlAttribute(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED, &gAcceptDimmed);
        GetCtrlAttribute(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_DIMMED, &gBaudChangeDimmed);
    }
    gBusy = on ? 1 : 0;
    for (const CtrlRef& c : kBusyList)
        if (!IsLinkSetting(c) || on) SetCtrlAttribute(*c.panel, c.ctrl, ATTR_DIMMED, on);
    if (!on) ShowLinkSettings();
    // The operator sees the dimmed buttons before the operation starts, and the
    // operation's first answer is not kept waiting behind their drawing.
    if (on) ProcessDrawEvents();
}

int IsBusy() {
    return gBusy;
}

void DimLinkSetting(int ctrl) {
    if (ctrl == INTERFACEP_ACCEPT) gAcceptDimmed = 1;
    if (ctrl == INTERFACEP_CHANGEBAUD) gBaudChangeDimmed = 1;
    SetCtrlAttribute(hINTERFACEP, ctrl, ATTR_DIMMED, 1);
}

void AllowLinkSettings() {
    gAcceptDimmed = 0;
    gBaudChangeDimmed = 0;
    if (!gBusy) ShowLinkSettings();
}

void ReturnToMainWindow() {
    HidePanel(hMONITORP);
    DisplayPanel(hMAINP);
}
