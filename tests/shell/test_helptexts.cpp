// Right-click help over the whole program: every control whose callback has a
// catalogue entry shows exactly that entry, and the others show none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

#include <set>
#include <string>

#include "app_fixture.h"
#include "shell/helptexts.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

TEST(HelpTexts, EveryControlShowsItsOwnEntryOnARightClick) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    std::set<std::string> shown;
    for (int i = 0; i < kCtrlDefCount; ++i) {
        const CtrlDef& d = kCtrlDefs[i];
        const int panel = PanelHandle(d.panelRes);
        QWidget* w = UiTest_Widget(panel, d.id);
        ASSERT_NE(w, nullptr) << d.objectName;
        const std::string callback = w->property("callback").toString().toStdString();
        if (callback.empty()) continue;
        // a dimmed or hidden control gets no click at all
        SetCtrlAttribute(panel, d.id, ATTR_DIMMED, 0);
        SetCtrlAttribute(panel, d.id, ATTR_VISIBLE, 1);
        UiTest_ClearPopups();
        UiTest_Event(panel, d.id, EVENT_RIGHT_CLICK);
        const HelpEntry* entry = FindHelpEntry(callback.c_str());
        if (entry == nullptr) {
            EXPECT_TRUE(UiTest_Popups().empty()) << d.objectName << " has no help text but showed a box";
            continue;
        }
        ASSERT_EQ(UiTest_Popups().size(), 1u) << d.objectName << " (" << callback << ")";
        EXPECT_EQ(UiTest_Popups()[0].title, entry->title) << callback;
        EXPECT_EQ(UiTest_Popups()[0].text, entry->text) << callback;
        shown.insert(callback);
    }
    // the catalogue's 98 callbacks all belong to controls of the panels
    EXPECT_EQ(shown.size(), 98u);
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
