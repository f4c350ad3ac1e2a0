// SPDX-License-Identifier: GPL-3.0-or-later
// The big GF and V-No: windows: opened from the DATAP displays, hidden by a right click or close.
#include "live/live_callbacks.h"
#include "ui/panels.h"
#include "ui/ui.h"

int CBF_DispGF(int, int, int event, int, int) {
    if (event == EVENT_LEFT_DOUBLE_CLICK) DisplayPanel(hGFPANEL);
    return 0;
}

int CBF_DispVec(int, int, int event, int, int) {
    if (event == EVENT_LEFT_DOUBLE_CLICK) DisplayPanel(hVECPANEL);
    return 0;
}

int CBF_DispGFBig(int, int, int event, int, int) {
    if (event == EVENT_RIGHT_CLICK) HidePanel(hGFPANEL);
    return 0;
}

int CBF_DispVecBig(int, int, int event, int, int) {
    if (event == EVENT_RIGHT_CLICK) HidePanel(hVECPANEL);
    return 0;
}

int CBF_GFPANEL(int, int, int event, int, int) {
    if (event == EVENT_RIGHT_CLICK || event == EVENT_CLOSE) HidePanel(hGFPANEL);
    return 0;
}

int CBF_VECPANEL(int, int, int event, int, int) {
    if (event == EVENT_RIGHT_CLICK || event == EVENT_CLOSE) HidePanel(hVECPANEL);
    return 0;
}
