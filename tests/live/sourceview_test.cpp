// SPDX-License-Identifier: GPL-3.0-or-later
// Which displays and chart each SOURCE shows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "live/acquisition.h"
#include "live/source.h"
#include "live_fixture.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

using SourceViewTest = LivePanels;

int Visible(int ctrl) {
    int v = -1;
    GetCtrlAttribute(hDATAP, ctrl, ATTR_VISIBLE, &v);
    return v;
}

// The caption beside a display (none for bars and charts): -1 when there is none.
int LabelVisible(int ctrl) {
    QWidget* w = UiTest_Widget(hDATAP, ctrl);
    auto* lbl = w ? w->window()->findChild<QLabel*>(w->objectName() + "_LABEL") : nullptr;
    return lbl ? (lbl->isHidden() ? 0 : 1) : -1;
}

const int kCtrls[] = {DATAP_NORM,      DATAP_INT,      DATAP_GF,        DATAP_CHREF,
                      DATAP_BAR_CHREF, DATAP_CHDIF,    DATAP_BAR_CHDIF, DATAP_CHART_NORM,
                      DATAP_CHART_INT, DATAP_CHART_GF, DATAP_CHART_RAW};
// Rows: NORM, INT, GF, RAW; columns in the order of kCtrls.
const int kShown[4][11] = {
    {1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},
    {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0},
    {0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0},
    {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1},
};

TEST_F(SourceViewTest, VisibilityTable) {
    // Hide CH_DIR and the profile chart: the view must leave both alone.
    SetCtrlAttribute(hDATAP, DATAP_CHDIR, ATTR_VISIBLE, 0);
    SetCtrlAttribute(hDATAP, DATAP_CHART_PROFILE, ATTR_VISIBLE, 1);
    for (int source : {kSourceRaw, kSourceNorm, kSourceGf, kSourceInt, kSourceNorm}) {
        SetSource(source);
        UpdateSourceView();
        for (int i = 0; i < 11; ++i) {
            EXPECT_EQ(Visible(kCtrls[i]), kShown[source][i]) << source << "/" << i;
            const int label = LabelVisible(kCtrls[i]);
            if (label >= 0) {
                EXPECT_EQ(label, kShown[source][i]) << "caption of " << source << "/" << i;
            }
        }
        EXPECT_EQ(Visible(DATAP_CHDIR), 0);
        EXPECT_EQ(Visible(DATAP_CHART_PROFILE), 1);
    }
    SetCtrlAttribute(hDATAP, DATAP_CHDIR, ATTR_VISIBLE, 1);
}

TEST_F(SourceViewTest, OperatorsChoiceSwitchesAtOnceAndHidesTheProfile) {
    SetSource(kSourceNorm);
    UpdateSourceView();
    SetCtrlAttribute(hDATAP, DATAP_CHART_PROFILE, ATTR_VISIBLE, 1);
    ASSERT_EQ(UiTest_UserSetValue(hDATAP, DATAP_SOURCE, kSourceRaw), 1);
    EXPECT_EQ(Visible(DATAP_CHART_RAW), 1);
    EXPECT_EQ(Visible(DATAP_CHART_NORM), 0);
    EXPECT_EQ(Visible(DATAP_CHART_PROFILE), 0);
}

} // namespace
