// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, shutdown, navigation, busy state and brand area of the whole program,
// with the fourteen panels loaded offscreen and the simulated sensor in-process.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app_fixture.h"
#include "link/com232.h"
#include "live/acquisition.h"
#include "params/transfer.h"
#include "shell/logo.h"
#include "shell/navigation.h"
#include "shell/paramview.h"
#include "shell/paths.h"
#include "shell/startup.h"
#include "sim_sensor.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

int ButtonColour(int ctrl) {
    int c = -1;
    GetCtrlAttribute(hMAINP, ctrl, ATTR_CMD_BUTTON_COLOR, &c);
    return c;
}

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsurePanelsLoaded());
        UiTest_ClearPopups();
    }
};

struct NavCase {
    int n;
    int button; // highlighted, -1 none
    int* panel; // shown, nullptr none
};

} // namespace

TEST_F(ShellTest, EveryControlConstantResolvesToItsKind) {
    for (int i = 0; i < kCtrlDefCount; ++i) {
        const CtrlDef& d = kCtrlDefs[i];
        ASSERT_GE(d.panelRes, 1);
        ASSERT_LE(d.panelRes, PLANTP);
        EXPECT_EQ(UiTest_CheckCtrlKind(PanelHandle(d.panelRes), d.id), 1) << d.objectName;
    }
}

TEST_F(ShellTest, HighlightedButtonAlwaysMatchesThePanelShown) {
    int* left[] = {&hINTERFACEP, &hPARAP, &hTTP, &hCALIBP1, &hRECP};
    const NavCase cases[] = {
        {1, MAINP_CONNECT, &hINTERFACEP},
        {2, MAINP_PARA, &hPARAP},
        {3, MAINP_TEACHTABLE, &hTTP},
        {4, MAINP_CALIBRATE, &hCALIBP1},
        {5, MAINP_RECORDER, &hRECP},
        {0, -1, nullptr},
        {6, -1, nullptr},
        {2, MAINP_PARA, &hPARAP},
    };
    const int buttons[] = {MAINP_CONNECT,   MAINP_PARA,     MAINP_TEACHTABLE,
                           MAINP_CALIBRATE, MAINP_RECORDER, MAINP_MONITOR};
    for (const NavCase& c : cases) {
        ShowChildPanel(c.n, 0);
        for (int b : buttons)
            EXPECT_EQ(ButtonColour(b), b == c.button ? VAL_GRAY : VAL_LT_GRAY) << "n=" << c.n;
        for (int* p : left)
            EXPECT_EQ(PanelVisible(*p), p == c.panel ? 1 : 0) << "n=" << c.n;
    }
    // the connection panel always comes up with ACCEPT and change-baud-rate dimmed
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED, 0);
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_DIMMED, 0);
    ShowChildPanel(1, 1);
    EXPECT_EQ(CtrlDimmed(hINTERFACEP, INTERFACEP_ACCEPT), 1);
    EXPECT_EQ(CtrlDimmed(hINTERFACEP, INTERFACEP_CHANGEBAUD), 1);
}

TEST_F(ShellTest, TransferTogglesFallBackToRam) {
    struct Step {
        int toggle;
        double value;
        int target;
    };
    // FILE on, FILE off selects RAM (not EEPROM); RAM off keeps RAM on; EEPROM on
    const Step steps[] = {
        {MAINP_FILE, 1, 3}, {MAINP_FILE, 0, 1}, {MAINP_RAM, 0, 1}, {MAINP_EEPROM, 1, 2}, {MAINP_RAM, 1, 1}};
    for (const Step& s : steps) {
        UiTest_UserSetValue(hMAINP, s.toggle, s.value);
        EXPECT_EQ(TransferTarget, s.target);
        int ram = -1, ee = -1, file = -1;
        GetCtrlVal(hMAINP, MAINP_RAM, &ram);
        GetCtrlVal(hMAINP, MAINP_EEPROM, &ee);
        GetCtrlVal(hMAINP, MAINP_FILE, &file);
        EXPECT_EQ(ram + ee + file, 1);
        const int on[] = {ram, ee, file};
        EXPECT_EQ(on[s.target - 1], 1);
    }
}

TEST_F(ShellTest, BusyDimsTheLongOperationsButNotStopOrNavigation) {
    SetBusy(1);
    for (int c : {MAINP_SEND, MAINP_GET, MAINP_GO, MAINP_RAM, MAINP_EEPROM, MAINP_FILE})
        EXPECT_EQ(CtrlDimmed(hMAINP, c), 1);
    EXPECT_EQ(CtrlDimmed(hDATAP, DATAP_PROFILE), 1);
    EXPECT_EQ(CtrlDimmed(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);
    for (int c : {MAINP_STOP, MAINP_CONNECT, MAINP_PARA, MAINP_TEACHTABLE, MAINP_RECORDER})
        EXPECT_EQ(CtrlDimmed(hMAINP, c), 0);
    EXPECT_EQ(CtrlDimmed(hMONITORP, MONITORP_STOP), 0);
    // a click on a dimmed GO reaches nothing
    EXPECT_EQ(UiTest_Commit(hMAINP, MAINP_GO), 0);
    SetBusy(0);
    for (int c : {MAINP_SEND, MAINP_GET, MAINP_GO})
        EXPECT_EQ(CtrlDimmed(hMAINP, c), 0);
}

TEST_F(ShellTest, BrandRecordsAndFallback) {
    for (int v = 1; v <= 3; ++v) {
        const BrandRecord* b = BrandRecordFor(v);
        EXPECT_STREQ(b->title.text, kProgramTitle);
        ASSERT_NE(b->logoFile, nullptr);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(BinDir() + "/" + b->logoFile))) << b->logoFile;
        EXPECT_NE(b->firm.text, nullptr);
    }
    for (int v : {0, 4, -1}) {
        const BrandRecord* b = BrandRecordFor(v);
        EXPECT_STREQ(b->title.text, kProgramTitle);
        EXPECT_EQ(b->title.left, 286);
        EXPECT_EQ(b->title.top, 20);
        EXPECT_EQ(b->title.pointSize, 22);
        EXPECT_EQ(b->title.textColor, VAL_BLACK);
        EXPECT_EQ(b->title.bgColor, VAL_WHITE);
        EXPECT_EQ(b->firm.text, nullptr);
        EXPECT_EQ(b->logoFile, nullptr);
    }
}

TEST_F(ShellTest, MissingLogoLeavesThePictureEmptyButVisible) {
    BrandRecord record = *BrandRecordFor(1);
    record.logoFile = "no_such_logo.png";
    ShowBrandRecord(&record);
    int visible = 0;
    GetCtrlAttribute(hMAINP, MAINP_LOGO, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
}

// On a screen lower than the main window its area scrolls; a brand line goes
// with the banner it is drawn on instead of staying over the controls.
TEST_F(ShellTest, BrandLinesScrollWithTheBanner) {
    QWidget* mainp = UiTest_PanelWidget(hMAINP);
    const QSize was = mainp->size();
    const bool shown = mainp->isVisible();
    mainp->resize(900, 400);
    mainp->show(); // a hidden scroll area does not lay itself out
    AddBrandText("probe line", 300, 40, 11, VAL_TRANSPARENT, VAL_WHITE);
    QLabel* line = nullptr;
    for (QLabel* l : mainp->findChildren<QLabel*>())
        if (l->text() == QLatin1String("probe line")) line = l;
    ASSERT_NE(line, nullptr);
    QWidget* banner = UiTest_Widget(hMAINP, MAINP_BANNER);
    auto offset = [&] { return line->mapTo(mainp, QPoint()) - banner->mapTo(mainp, QPoint()); };
    const QPoint before = offset();
    auto* area = mainp->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the area does not scroll";
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    EXPECT_EQ(offset(), before);
    area->verticalScrollBar()->setValue(0);
    mainp->resize(was);
    if (!shown) mainp->hide();
}

// The brand area's help is the program's about text: its version and its licence.
TEST_F(ShellTest, RightClickOnTheBrandAreaNamesVersionAndLicence) {
    UiTest_ClearPopups();
    UiTest_Event(hMAINP, MAINP_BANNER, EVENT_RIGHT_CLICK);
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    const std::string text = UiTest_Popups()[0].text;
    EXPECT_NE(text.find(std::string(" Korvex2RefV48 ") + KORVEX_VERSION + ", "), std::string::npos) << text;
    EXPECT_NE(text.find("(GPL-3.0-or-later), WITHOUT ANY WARRANTY"), std::string::npos) << text;
}

TEST_F(ShellTest, RightClickOnTheTransferTogglesShowsOneTextAndChangesNothing) {
    UiTest_UserSetValue(hMAINP, MAINP_EEPROM, 1);
    ASSERT_EQ(TransferTarget, 2);
    UiTest_ClearPopups();
    for (int toggle : {MAINP_RAM, MAINP_EEPROM, MAINP_FILE})
        UiTest_Event(hMAINP, toggle, EVENT_RIGHT_CLICK);
    const auto& popups = UiTest_Popups();
    ASSERT_EQ(popups.size(), 3u);
    for (const PopupRecord& p : popups) {
        EXPECT_EQ(p.title, "INFO!");
        EXPECT_EQ(p.text, " Select the source respectively the target for the parameter transfer.");
    }
    EXPECT_EQ(TransferTarget, 2);
    int ee = 0;
    GetCtrlVal(hMAINP, MAINP_EEPROM, &ee);
    EXPECT_EQ(ee, 1);
    // the one help box with another title
    UiTest_ClearPopups();
    UiTest_Event(hDATAP, DATAP_GF, EVENT_RIGHT_CLICK);
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].title, "Info");
}
