// Right-click help over the whole program: every control whose callback has a
// catalogue entry shows exactly that entry, and the others show none.
#include <gtest/gtest.h>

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
    // the catalogue's 97 callbacks all belong to controls of the panels
    EXPECT_EQ(shown.size(), 97u);
}
