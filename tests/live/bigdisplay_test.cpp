// SPDX-License-Identifier: GPL-3.0-or-later
// The big GF and V-No: windows.
#include <gtest/gtest.h>

#include "live_fixture.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

using BigDisplayTest = LivePanels;

int PanelVisible(int panel) {
    int v = -1;
    GetPanelAttribute(panel, ATTR_VISIBLE, &v);
    return v;
}

struct BigCase {
    const char* what;
    int display; // the DATAP display that opens it
    int* panel;
    int bigCtrl;
};

TEST_F(BigDisplayTest, DoubleClickOpensRightClickOrCloseHides) {
    const BigCase cases[] = {{"GF", DATAP_GF, &hGFPANEL, GFPANEL_GF},
                             {"V-No:", DATAP_VEC, &hVECPANEL, VECPANEL_VEC}};
    for (const BigCase& c : cases) {
        SetCtrlAttribute(hDATAP, c.display, ATTR_VISIBLE, 1);
        HidePanel(*c.panel);
        ASSERT_EQ(UiTest_Event(hDATAP, c.display, EVENT_LEFT_DOUBLE_CLICK), 1) << c.what;
        EXPECT_EQ(PanelVisible(*c.panel), 1) << c.what;

        ASSERT_EQ(UiTest_Event(*c.panel, c.bigCtrl, EVENT_RIGHT_CLICK), 1) << c.what;
        EXPECT_EQ(PanelVisible(*c.panel), 0) << c.what << ": right click on the big display";

        DisplayPanel(*c.panel);
        UiTest_PanelEvent(*c.panel, EVENT_RIGHT_CLICK);
        EXPECT_EQ(PanelVisible(*c.panel), 0) << c.what << ": right click on the window";

        DisplayPanel(*c.panel);
        UiTest_PanelEvent(*c.panel, EVENT_CLOSE);
        EXPECT_EQ(PanelVisible(*c.panel), 0) << c.what << ": close";
    }
    EXPECT_TRUE(UiTest_Popups().empty()) << "the big displays show no help text";
}

TEST_F(BigDisplayTest, RightClickOnTheGfDisplayShowsItsHelpTitledInfo) {
    SetCtrlAttribute(hDATAP, DATAP_GF, ATTR_VISIBLE, 1);
    HidePanel(hGFPANEL);
    ASSERT_EQ(UiTest_Event(hDATAP, DATAP_GF, EVENT_RIGHT_CLICK), 1);
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].title, "Info");
    EXPECT_EQ(PanelVisible(hGFPANEL), 0);
}

} // namespace
