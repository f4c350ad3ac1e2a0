// SPDX-License-Identifier: GPL-3.0-or-later
// The age of the live values: old ones are drawn in grey, so that nobody takes
// them for what the sensor measures now.
#include "link/linkstate.h"
#include "live/livedisplay.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr double kAgeCheckIntervalS = 0.25; // how often the age is looked at while nothing comes

struct LiveCtrl {
    const int* panel;
    int ctrl;
};

// Every control that shows a value of the last data frame.
const LiveCtrl kLiveCtrls[] = {
    {&hDATAP, DATAP_BAR_CHREF},  {&hDATAP, DATAP_CHREF},     {&hDATAP, DATAP_BAR_CHDIR},
    {&hDATAP, DATAP_CHDIR},      {&hDATAP, DATAP_BAR_CHDIF}, {&hDATAP, DATAP_CHDIF},
    {&hDATAP, DATAP_NORM},       {&hDATAP, DATAP_INT},       {&hDATAP, DATAP_GF},
    {&hDATAP, DATAP_VEC},        {&hDATAP, DATAP_TEMP},      {&hDATAP, DATAP_PP},
    {&hGFPANEL, GFPANEL_GF},     {&hVECPANEL, VECPANEL_VEC}, {&hCALIBP2, CALIBP2_GFRAW},
    {&hDATAP, DATAP_CHART_NORM}, {&hDATAP, DATAP_CHART_INT}, {&hDATAP, DATAP_CHART_GF},
    {&hDATAP, DATAP_CHART_RAW},  {&hDATAP, DATAP_TRIGLED},   {&hMONITORP, MONITORP_GF},
    {&hMONITORP, MONITORP_PP},
};

void ShowStale(uint16_t stale) {
    if (LiveValuesStale == stale) return;
    LiveValuesStale = stale;
    for (const LiveCtrl& c : kLiveCtrls)
        SetCtrlAttribute(*c.panel, c.ctrl, ATTR_STALE, stale);
}

} // namespace

double LastFrameTime = 0.0;
uint32_t LiveFramesShown = 0;
uint16_t LiveValuesStale = 0;

void NoteLiveFrame() {
    static int checking = 0;
    if (!checking) {
        SetPeriodicCall(CheckLiveValuesAge, kAgeCheckIntervalS);
        checking = 1;
    }
    LastFrameTime = Timer();
    ++LiveFramesShown;
    ShowStale(0);
}

void CheckLiveValuesAge() {
    if (LastFrameTime <= 0.0) return; // nothing shown yet: nothing to grey
    const bool old = Timer() - LastFrameTime > kLiveStaleAfterS;
    if (old || LinkState == LINK_LOST || LinkState == LINK_RECONNECTING) ShowStale(1);
}
