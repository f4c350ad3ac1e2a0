// SPDX-License-Identifier: GPL-3.0-or-later
// Which DATAP displays and which chart belong to the selected SOURCE.
#include "live/live_callbacks.h"
#include "live/livedisplay.h"
#include "live/source.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr int kSourceCount = 4;

// Visibility of each control for NORM, INT, GF, RAW. CH_DIR is always shown
// and not touched; the profile chart is PROFILE's business.
struct SourceVisibility {
    int ctrl;
    int shown[kSourceCount];
};
const SourceVisibility kSourceView[] = {
    {DATAP_NORM, {1, 1, 0, 0}},      {DATAP_INT, {1, 1, 0, 0}},        {DATAP_GF, {0, 0, 1, 0}},
    {DATAP_CHREF, {0, 0, 1, 1}},     {DATAP_BAR_CHREF, {0, 0, 1, 1}},  {DATAP_CHDIF, {1, 1, 0, 1}},
    {DATAP_BAR_CHDIF, {1, 1, 0, 1}}, {DATAP_CHART_NORM, {1, 0, 0, 0}}, {DATAP_CHART_INT, {0, 1, 0, 0}},
    {DATAP_CHART_GF, {0, 0, 1, 0}},  {DATAP_CHART_RAW, {0, 0, 0, 1}},
};
} // namespace

void UpdateSourceView() {
    int source = -1;
    GetCtrlVal(hDATAP, DATAP_SOURCE, &source);
    if (source < kSourceNorm || source > kSourceRaw) return;
    for (const SourceVisibility& v : kSourceView)
        SetCtrlAttribute(hDATAP, v.ctrl, ATTR_VISIBLE, v.shown[source]);
}

int CBF_SelectSource(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        SetCtrlAttribute(hDATAP, DATAP_CHART_PROFILE, ATTR_VISIBLE, 0);
        UpdateSourceView();
    }
    return 0;
}
