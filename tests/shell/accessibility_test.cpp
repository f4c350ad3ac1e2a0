// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader or a test robot sees: through the accessibility
// interface every control that the program addresses carries a name of its own
// on its panel, its caption; tables and charts are named after their role.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QWidget>

#include <map>
#include <set>
#include <string>

#include "app_fixture.h"
#include "ui/panels.h"
#include "ui/ui_test.h"

namespace {

struct Walk {
    std::set<QObject*> otherPanels;
    std::map<QObject*, std::string> controls; // widget -> object name, of this panel
    std::map<std::string, std::string> names; // object name -> accessible name
};

void WalkTree(QAccessibleInterface* node, Walk* w, int depth) {
    ASSERT_LT(depth, 40);
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr) continue;
        QObject* obj = child->object();
        if (w->otherPanels.count(obj)) continue; // a child panel is walked as its own panel
        auto c = w->controls.find(obj);
        // a status bar is named by what it shows, which may be nothing yet
        if (c != w->controls.end() && child->role() != QAccessible::StatusBar)
            w->names[c->second] = child->text(QAccessible::Name).toStdString();
        WalkTree(child, w, depth + 1);
    }
}

TEST(Accessibility, EveryAddressedControlHasAName) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    for (int res = MAINP; res <= MONITORP; ++res) {
        const int panel = PanelHandle(res);
        QWidget* pw = UiTest_PanelWidget(panel);
        ASSERT_NE(pw, nullptr) << res;
        Walk w;
        for (int other = MAINP; other <= MONITORP; ++other)
            if (other != res) w.otherPanels.insert(UiTest_PanelWidget(PanelHandle(other)));
        for (int i = 0; i < kCtrlDefCount; ++i)
            if (kCtrlDefs[i].panelRes == res)
                w.controls[UiTest_Widget(panel, kCtrlDefs[i].id)] = kCtrlDefs[i].objectName;
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(pw);
        ASSERT_NE(root, nullptr);
        WalkTree(root, &w, 0);

        std::map<std::string, std::string> owner; // accessible name -> control
        for (const auto& c : w.controls) {
            if (c.second == "MAINP_STATUSLINE") continue;
            auto n = w.names.find(c.second);
            ASSERT_NE(n, w.names.end()) << c.second << " is not in the accessibility tree";
            EXPECT_FALSE(n->second.empty()) << c.second << " has no name";
            auto [it, fresh] = owner.emplace(n->second, c.second);
            EXPECT_TRUE(fresh) << c.second << " and " << it->second << " are both named '" << n->second
                               << "'";
        }
    }
}

// A caption and its control belong together: the label is the control's buddy,
// and the name is the caption's text.
TEST(Accessibility, NamesAreTheCaptionsBesideTheControls) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    const struct {
        int res, ctrl;
        const char* name;
    } cases[] = {
        {RECP, RECP_DAYS, "DAYS"}, // not the title of its group frame
        {RECP, RECP_SECONDS, "SEC"},
        {PARAP, PARAP_HOLD, "HOLD [ms]"},
        {PARAP, PARAP_TRIGGER, "TRIGGER"}, // a ring: its caption, not its item
        {DATAP, DATAP_COMPORT, "COM PORT"},
        {MONITORP, MONITORP_SCANS, "NUMBER OF SCANS"},
        {TTP, TTP_TABLE, "TEACH TABLE"},
        {DATAP, DATAP_CHART_GF, "GF chart"},
        {MONITORP, MONITORP_CHART, "GF TREND chart"},
        {MAINP, MAINP_GO, "GO [F11]"},
    };
    for (const auto& c : cases) {
        QWidget* w = UiTest_Widget(PanelHandle(c.res), c.ctrl);
        ASSERT_NE(w, nullptr) << c.ctrl;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        const std::string name = a->text(QAccessible::Name).toStdString();
        EXPECT_EQ(name, c.name) << c.ctrl;
        auto* label = w->parentWidget()->findChild<QLabel*>(w->objectName() + "_LABEL");
        if (label != nullptr) {
            EXPECT_EQ(label->buddy(), w) << c.ctrl;
            EXPECT_EQ(name, label->text().simplified().toStdString()) << c.ctrl;
        }
    }
}

// A ring tells its caption as its name and its current choice as its text; the
// status line is a status bar whose name and text are the line it shows.
TEST(Accessibility, RingsTellTheirChoiceAndTheStatusBarItsLine) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    QWidget* ring = UiTest_Widget(hDATAP, DATAP_SOURCE);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(ring);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->textInterface(), nullptr) << "the choice is not exposed";
    int was = 0;
    GetCtrlVal(hDATAP, DATAP_SOURCE, &was);
    for (int source : {1, 3}) {
        SetCtrlVal(hDATAP, DATAP_SOURCE, source);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "SOURCE");
        EXPECT_EQ(a->textInterface()->text(0, -1).toStdString(), source == 1 ? "INT" : "RAW");
    }
    SetCtrlVal(hDATAP, DATAP_SOURCE, was);

    QWidget* line = UiTest_Widget(hMAINP, MAINP_STATUSLINE);
    QAccessibleInterface* s = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->role(), QAccessible::StatusBar);
    SetCtrlVal(hMAINP, MAINP_STATUSLINE, "Parameters sent to RAM 10:00:00");
    EXPECT_EQ(s->text(QAccessible::Name).toStdString(), "Parameters sent to RAM 10:00:00");
    ASSERT_NE(s->textInterface(), nullptr);
    EXPECT_EQ(s->textInterface()->text(0, -1).toStdString(), "Parameters sent to RAM 10:00:00");
    SetCtrlVal(hMAINP, MAINP_STATUSLINE, "");
}

} // namespace
