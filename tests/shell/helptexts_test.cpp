// SPDX-License-Identifier: GPL-3.0-or-later
// Right-click help over the whole program: every control whose callback has a
// catalogue entry shows exactly that entry, and the others show none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <set>
#include <string>

#include "app_fixture.h"
#include "shell/helptexts.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

// Every control shows its help on a right click, dimmed or not (a dimmed BIAS
// or ST TRSH is exactly when the operator wonders why): its callback's entry, or
// for a control that only shows something, the entry named by the control. Only
// the big displays answer a right click otherwise: it closes them.
TEST(HelpTexts, EveryControlDimmedOrNotShowsItsOwnEntryOnARightClick) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    std::set<std::string> shown;
    for (int i = 0; i < kCtrlDefCount; ++i) {
        const CtrlDef& d = kCtrlDefs[i];
        const std::string name = d.objectName;
        if (name == "GFPANEL_GF" || name == "VECPANEL_VEC") continue; // a right click closes them
        const int panel = PanelHandle(d.panelRes);
        QWidget* w = UiTest_Widget(panel, d.id);
        ASSERT_NE(w, nullptr) << d.objectName;
        const std::string callback = w->property("callback").toString().toStdString();
        const HelpEntry* entry = FindHelpEntry(callback.empty() ? d.objectName : callback.c_str());
        ASSERT_NE(entry, nullptr) << d.objectName << " (" << callback << ") has no help text";
        SetCtrlAttribute(panel, d.id, ATTR_VISIBLE, 1);
        int wasDimmed = 0;
        GetCtrlAttribute(panel, d.id, ATTR_DIMMED, &wasDimmed);
        for (int dimmed : {0, 1}) {
            SetCtrlAttribute(panel, d.id, ATTR_DIMMED, dimmed);
            UiTest_ClearPopups();
            UiTest_Event(panel, d.id, EVENT_RIGHT_CLICK);
            ASSERT_EQ(UiTest_Popups().size(), 1u) << d.objectName << " dimmed " << dimmed;
            EXPECT_EQ(UiTest_Popups()[0].title, entry->title) << d.objectName;
            EXPECT_EQ(UiTest_Popups()[0].text, entry->text) << d.objectName;
        }
        SetCtrlAttribute(panel, d.id, ATTR_DIMMED, wasDimmed);
        shown.insert(entry->callback);
    }
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
    // every entry of the catalogue belongs to a control of the panels
    for (const char* key : {"CBF_EditBias", "CBF_EditStTrsh", "DATAP_TEMP", "MAINP_STATUSLINE",
                            "INTERFACEP_STATUS", "CBF_DispStatus", "CBF_ButtonSendRef2CalibData"})
        EXPECT_EQ(shown.count(key), 1u) << key;
}

// The caption of a field and the number beside a slider (the POWER number)
// give the help of their control.
TEST(HelpTexts, CaptionsAndSliderNumbersShowTheirControlsHelp) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    struct Case {
        const char* widget;
        const char* callback;
    } const cases[] = {
        {"PARAP_POWER_VALUE", "CBF_SlidePower"},
        {"PARAP_POWER_LABEL", "CBF_SlidePower"},
        {"PARAP_BIAS_LABEL", "CBF_EditBias"},
    };
    QWidget* parap = UiTest_PanelWidget(hPARAP);
    SetCtrlAttribute(hPARAP, PARAP_BIAS, ATTR_DIMMED, 1);
    for (const Case& c : cases) {
        auto* w = parap->findChild<QWidget*>(QString::fromLatin1(c.widget));
        ASSERT_NE(w, nullptr) << c.widget;
        UiTest_ClearPopups();
        QTest::mouseClick(w, Qt::RightButton);
        ASSERT_EQ(UiTest_Popups().size(), 1u) << c.widget;
        EXPECT_EQ(UiTest_Popups()[0].text, FindHelpEntry(c.callback)->text) << c.widget;
        UiTest_ClearPopups();
        QTest::mouseClick(w, Qt::LeftButton);
        EXPECT_TRUE(UiTest_Popups().empty()) << c.widget;
    }
}

// F1 and the menu key show the help of the control that has the keyboard focus,
// as a right click on it would; a dimmed control and one without an entry show nothing.
TEST(HelpTexts, HelpKeyShowsTheEntryOfTheFocusedControl) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    DisplayPanel(hMAINP);
    struct Case {
        int panel, ctrl;
        Qt::Key key;
        const char* callback; // nullptr: no box
        bool dimmed;
    };
    const Case cases[] = {
        {hPARAP, PARAP_HOLD, Qt::Key_F1, "CBF_EditHold", false},
        {hPARAP, PARAP_TRIGGER, Qt::Key_Menu, "CBF_EditTrigger", false},
        {hMAINP, MAINP_GO, Qt::Key_F1, "CBF_ButtonGo", false},
        {hINTERFACEP, INTERFACEP_ID, Qt::Key_Menu, "CBF_EditID", false},
        {hCALIBP2, CALIBP2_TABLE, Qt::Key_F1, "CBF_GridMeasuredValues", false},
        {hPARAP, PARAP_HOLD, Qt::Key_F1, nullptr, true},
    };
    for (const Case& c : cases) {
        DisplayPanel(c.panel);
        SetCtrlAttribute(c.panel, c.ctrl, ATTR_DIMMED, 0);
        QWidget* w = UiTest_Widget(c.panel, c.ctrl);
        ASSERT_NE(w, nullptr);
        w->window()->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << c.ctrl;
        ASSERT_TRUE(focus == w || w->isAncestorOf(focus)) << c.ctrl;
        if (c.dimmed) SetCtrlAttribute(c.panel, c.ctrl, ATTR_DIMMED, 1);
        UiTest_ClearPopups();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
        if (c.callback == nullptr) {
            EXPECT_TRUE(UiTest_Popups().empty()) << c.ctrl;
        } else {
            ASSERT_EQ(UiTest_Popups().size(), 1u) << c.callback;
            EXPECT_EQ(UiTest_Popups()[0].text, FindHelpEntry(c.callback)->text) << c.callback;
        }
        SetCtrlAttribute(c.panel, c.ctrl, ATTR_DIMMED, 0);
    }
    UiTest_ClearPopups();
    HidePanel(hMAINP);
}
