// SPDX-License-Identifier: GPL-3.0-or-later
// Events: what the operator's mouse and keyboard deliver, and what code does not.
#include "app_fixture.h"
#include "ui_fixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <string>

using V = std::vector<int>;

TEST_F(UiTest, OperatorChangesGiveValueChangedThenCommit) {
    int p = LoadTestPanel();
    struct Case {
        int ctrl;
        double value;
        V events;
    } cases[] = {
        {TESTP_TOGGLE, 1, {EVENT_VAL_CHANGED, EVENT_COMMIT}},
        {TESTP_SWITCH, 1, {EVENT_VAL_CHANGED, EVENT_COMMIT}},
        {TESTP_RING, 9, {EVENT_VAL_CHANGED, EVENT_COMMIT}},
        {TESTP_NUM, 12.5, {EVENT_VAL_CHANGED, EVENT_COMMIT}},
        {TESTP_SLIDE, 77, {EVENT_VAL_CHANGED, EVENT_COMMIT}},
    };
    for (const Case& c : cases) {
        gEvents.clear();
        EXPECT_EQ(UiTest_UserSetValue(p, c.ctrl, c.value), 1) << c.ctrl;
        EXPECT_EQ(EventsOf(c.ctrl), c.events) << c.ctrl;
        double v = 0;
        GetCtrlVal(p, c.ctrl, &v);
        EXPECT_EQ(v, c.value) << c.ctrl;
    }
    // A real click on the toggle: the same two events, and it is pressed.
    gEvents.clear();
    QTest::mouseClick(UiTest_Widget(p, TESTP_TOGGLE), Qt::LeftButton);
    EXPECT_EQ(EventsOf(TESTP_TOGGLE), (V{EVENT_LEFT_CLICK, EVENT_VAL_CHANGED, EVENT_COMMIT}));
    int on = -1;
    GetCtrlVal(p, TESTP_TOGGLE, &on);
    EXPECT_EQ(on, 0); // it was on, the click released it
    // A command button commits.
    gEvents.clear();
    QTest::mouseClick(UiTest_Widget(p, TESTP_BUTTON), Qt::LeftButton);
    EXPECT_EQ(EventsOf(TESTP_BUTTON), (V{EVENT_LEFT_CLICK, EVENT_COMMIT}));
}

// A toggle button or check box the operator changes, by mouse, by key or
// through an assistive tool (which toggles it without a click), runs its
// callback once with the new value; a value the program sets runs none.
TEST_F(UiTest, AToggleChangedByTheOperatorRunsItsCallbackOnceHoweverItWasChanged) {
    int p = LoadTestPanel();
    DisplayPanel(p);
    enum Way { Mouse, SpaceKey, Assistive, Program };
    const struct {
        Way way;
        const char* name;
    } ways[] = {
        {Mouse, "mouse"}, {SpaceKey, "space key"}, {Assistive, "assistive tool"}, {Program, "program"}};
    for (int ctrl : {TESTP_TOGGLE, TESTP_SWITCH}) {
        auto* button = static_cast<QAbstractButton*>(UiTest_Widget(p, ctrl));
        for (const auto& w : ways) {
            SCOPED_TRACE(testing::Message()
                         << (ctrl == TESTP_TOGGLE ? "toggle button" : "check box") << " by " << w.name);
            const int was = button->isChecked() ? 1 : 0;
            gEvents.clear();
            switch (w.way) {
            case Mouse:
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            case SpaceKey:
                QTest::keyClick(button, Qt::Key_Space);
                break;
            case Assistive: {
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
                ASSERT_NE(a, nullptr);
                ASSERT_NE(a->actionInterface(), nullptr);
                ASSERT_TRUE(
                    a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
                a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                break;
            }
            case Program:
                ASSERT_EQ(SetCtrlVal(p, ctrl, 1 - was), 0);
                break;
            }
            QApplication::processEvents();
            V events;
            for (int e : EventsOf(ctrl))
                if (e != EVENT_LEFT_CLICK) events.push_back(e);
            EXPECT_EQ(events, w.way == Program ? V{} : (V{EVENT_VAL_CHANGED, EVENT_COMMIT}));
            int on = -1;
            GetCtrlVal(p, ctrl, &on);
            EXPECT_EQ(on, 1 - was) << "the value the callback reads";
            EXPECT_EQ(button->isChecked(), on == 1) << "what it shows";
        }
    }
}

TEST_F(UiTest, ValuesSetFromCodeSendNoEvent) {
    int p = LoadTestPanel();
    SetCtrlVal(p, TESTP_TOGGLE, 1);
    SetCtrlVal(p, TESTP_SWITCH, 1);
    SetCtrlVal(p, TESTP_RING, 7);
    SetCtrlVal(p, TESTP_NUM, 3.25);
    SetCtrlVal(p, TESTP_STRING, "abc");
    SetCtrlVal(p, TESTP_SLIDE, 12);
    SetCtrlVal(p, TESTP_TEXTBOX, "line");
    SetTableCellVal(p, TESTP_TABLE, MakePoint(1, 1), 4.5);
    SetCtrlIndex(p, TESTP_RING, 0);
    InsertListItem(p, TESTP_RING, -1, "D", 11);
    QApplication::processEvents();
    EXPECT_TRUE(gEvents.empty()) << gEvents.size() << " events, first " << gEvents.front().event;
}

TEST_F(UiTest, RightClickNeverCommitsOrChangesAnything) {
    int p = LoadTestPanel();
    DisplayPanel(p);
    SetCtrlVal(p, TESTP_TOGGLE, 0);
    const int ctrls[] = {TESTP_BUTTON, TESTP_TOGGLE, TESTP_NUM,  TESTP_RING,
                         TESTP_SWITCH, TESTP_TABLE,  TESTP_STRIP};
    for (int c : ctrls) {
        gEvents.clear();
        QWidget* w = UiTest_Widget(p, c);
        if (auto* t = qobject_cast<QTableWidget*>(w)) {
            w = t->viewport();
        }
        QTest::mouseClick(w, Qt::RightButton);
        QTest::mouseDClick(w, Qt::RightButton);
        QApplication::processEvents();
        EXPECT_EQ(EventsOf(c), (V{EVENT_RIGHT_CLICK, EVENT_RIGHT_CLICK})) << c;
    }
    // the inner line edit of a numeric control is watched too
    gEvents.clear();
    QTest::mouseClick(UiTest_Widget(p, TESTP_NUM)->findChild<QLineEdit*>(), Qt::RightButton);
    EXPECT_EQ(EventsOf(TESTP_NUM), V{EVENT_RIGHT_CLICK});
    int on = -1;
    GetCtrlVal(p, TESTP_TOGGLE, &on);
    EXPECT_EQ(on, 0);
    // the panel background
    gEvents.clear();
    EXPECT_EQ(UiTest_PanelEvent(p, EVENT_RIGHT_CLICK), 1);
    EXPECT_EQ(EventsOf(0), V{EVENT_RIGHT_CLICK});
}

TEST_F(UiTest, DimmedControlsGetOnlyTheRightClick) {
    int p = LoadTestPanel();
    DisplayPanel(p);
    const int ctrls[] = {TESTP_BUTTON, TESTP_TOGGLE, TESTP_NUM, TESTP_RING, TESTP_STRING, TESTP_TABLE};
    for (int c : ctrls) {
        gEvents.clear();
        ASSERT_EQ(SetCtrlAttribute(p, c, ATTR_DIMMED, 1), 0);
        int dimmed = 0;
        GetCtrlAttribute(p, c, ATTR_DIMMED, &dimmed);
        EXPECT_EQ(dimmed, 1);
        QTest::mouseClick(UiTest_Widget(p, c), Qt::LeftButton);
        EXPECT_EQ(UiTest_Commit(p, c), 0);
        EXPECT_EQ(UiTest_UserSetValue(p, c, 1), 0);
        EXPECT_TRUE(EventsOf(c).empty()) << c;
        // help stays within reach, so the operator can learn why it is dimmed
        QWidget* w = UiTest_Widget(p, c);
        if (auto* t = qobject_cast<QTableWidget*>(w)) {
            w = t->viewport();
        }
        QTest::mouseClick(w, Qt::RightButton);
        EXPECT_EQ(EventsOf(c), V{EVENT_RIGHT_CLICK}) << c;
        SetCtrlAttribute(p, c, ATTR_DIMMED, 0);
        gEvents.clear();
        EXPECT_EQ(UiTest_Event(p, c, EVENT_RIGHT_CLICK), 1);
        EXPECT_EQ(EventsOf(c), V{EVENT_RIGHT_CLICK}) << c;
    }
    // The keyboard shortcut of a dimmed button does nothing either.
    QWidget* win = UiTest_PanelWidget(p);
    win->activateWindow();
    QApplication::setActiveWindow(win);
    // Pressed dimmed, then again undimmed: only the second press commits.
    SetCtrlAttribute(p, TESTP_BUTTON, ATTR_DIMMED, 1);
    gEvents.clear();
    QTest::keyClick(win, Qt::Key_F11);
    QTest::qWait(150); // a shortcut releases the button after a short delay
    SetCtrlAttribute(p, TESTP_BUTTON, ATTR_DIMMED, 0);
    QTest::keyClick(win, Qt::Key_F11);
    EXPECT_TRUE(PumpEventsUntil([] { return !EventsOf(TESTP_BUTTON).empty(); }));
    QTest::qWait(150); // a second commit would come now
    EXPECT_EQ(EventsOf(TESTP_BUTTON), V{EVENT_COMMIT});

    // What the operator began while a control could be used and what arrives
    // after the program dimmed or hid it (the shortcut's click comes after
    // its animation; typed text is taken when the focus leaves) does nothing.
    struct Late {
        const char* name;
        int ctrl;
        void (*begin)(int panel, QWidget* win);
        int attribute; // what the program does meanwhile
    };
    const Late late[] = {
        {"shortcut, dimmed", TESTP_BUTTON, [](int, QWidget* w) { QTest::keyClick(w, Qt::Key_F11); },
         ATTR_DIMMED},
        {"shortcut, hidden", TESTP_BUTTON, [](int, QWidget* w) { QTest::keyClick(w, Qt::Key_F11); },
         ATTR_VISIBLE},
        {"typed number, dimmed", TESTP_NUM,
         [](int p, QWidget*) {
             auto* sb = static_cast<QAbstractSpinBox*>(UiTest_Widget(p, TESTP_NUM));
             sb->setFocus();
             sb->selectAll();
             QTest::keyClicks(sb, "42.5");
         },
         ATTR_DIMMED},
        {"typed text, hidden", TESTP_STRING,
         [](int p, QWidget*) {
             QWidget* le = UiTest_Widget(p, TESTP_STRING);
             le->setFocus();
             QTest::keyClicks(le, "ab");
         },
         ATTR_VISIBLE},
    };
    for (const Late& l : late) {
        // once as it is, where it commits, then with the control taken away meanwhile
        for (const bool takenAway : {false, true}) {
            SCOPED_TRACE(std::string(l.name) + (takenAway ? "" : ", left as it was"));
            l.begin(p, win);
            gEvents.clear();
            if (takenAway) SetCtrlAttribute(p, l.ctrl, l.attribute, l.attribute == ATTR_DIMMED ? 1 : 0);
            UiTest_Widget(p, TESTP_TOGGLE)->setFocus(); // the focus moves on, if it had not
            QTest::qWait(150);                          // the shortcut's click would come now
            const V events = EventsOf(l.ctrl);
            if (takenAway)
                EXPECT_EQ(events, V{});
            else
                EXPECT_EQ(std::count(events.begin(), events.end(), EVENT_COMMIT), 1);
            SetCtrlAttribute(p, l.ctrl, l.attribute, l.attribute == ATTR_DIMMED ? 0 : 1);
        }
    }
}

TEST_F(UiTest, TypedNumbersCommitOnEnterOrWhenChanged) {
    int p = LoadTestPanel();
    DisplayPanel(p);
    QWidget* win = UiTest_PanelWidget(p);
    QApplication::setActiveWindow(win);
    auto* sb = static_cast<QAbstractSpinBox*>(UiTest_Widget(p, TESTP_NUM));
    sb->setFocus();
    sb->selectAll();
    QTest::keyClicks(sb, "42.5");
    V typed = EventsOf(TESTP_NUM);
    ASSERT_FALSE(typed.empty());
    for (int e : typed) {
        EXPECT_EQ(e, EVENT_VAL_CHANGED);
    }
    gEvents.clear();
    QTest::keyClick(sb, Qt::Key_Return);
    EXPECT_EQ(EventsOf(TESTP_NUM), V{EVENT_COMMIT});
    double v = 0;
    GetCtrlVal(p, TESTP_NUM, &v);
    EXPECT_EQ(v, 42.5);
    // Enter without a change still commits; leaving without a change does not.
    gEvents.clear();
    QTest::keyClick(sb, Qt::Key_Enter);
    EXPECT_EQ(EventsOf(TESTP_NUM), V{EVENT_COMMIT});
    gEvents.clear();
    UiTest_Widget(p, TESTP_STRING)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(EventsOf(TESTP_NUM).empty());
    // A string field: typing is VAL_CHANGED, leaving after a change commits.
    gEvents.clear();
    QTest::keyClicks(UiTest_Widget(p, TESTP_STRING), "ab");
    sb->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(EventsOf(TESTP_STRING), (V{EVENT_VAL_CHANGED, EVENT_VAL_CHANGED, EVENT_COMMIT}));
}

TEST_F(UiTest, MouseClicksAndPanelEvents) {
    int p = LoadTestPanel();
    DisplayPanel(p);
    gEvents.clear();
    QTest::mouseClick(UiTest_Widget(p, TESTP_STRIP), Qt::LeftButton);
    QTest::mouseDClick(UiTest_Widget(p, TESTP_STRIP), Qt::LeftButton);
    V e = EventsOf(TESTP_STRIP);
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front(), EVENT_LEFT_CLICK);
    EXPECT_EQ(e.back(), EVENT_LEFT_DOUBLE_CLICK);
    // Indicators report clicks but cannot be changed by the operator.
    gEvents.clear();
    EXPECT_EQ(UiTest_Event(p, TESTP_IND, EVENT_LEFT_DOUBLE_CLICK), 1);
    EXPECT_EQ(EventsOf(TESTP_IND), V{EVENT_LEFT_DOUBLE_CLICK});
    EXPECT_EQ(UiTest_UserSetValue(p, TESTP_IND, 5), 0);
    SetCtrlAttribute(p, TESTP_TOGGLE, ATTR_CTRL_MODE, VAL_INDICATOR);
    gEvents.clear();
    QTest::mouseClick(UiTest_Widget(p, TESTP_TOGGLE), Qt::LeftButton);
    EXPECT_EQ(EventsOf(TESTP_TOGGLE), V{EVENT_LEFT_CLICK});
    // Closing the window asks the panel callback; the window stays.
    gEvents.clear();
    EXPECT_TRUE(UiTest_PanelWidget(p)->close() == false);
    EXPECT_EQ(EventsOf(0), V{EVENT_CLOSE});
    EXPECT_TRUE(UiTest_PanelWidget(p)->isVisible());
    gEvents.clear();
    UiTest_PanelEvent(p, EVENT_PANEL_SIZE);
    EXPECT_EQ(EventsOf(0), V{EVENT_PANEL_SIZE});
}

// A callback that discards its own panel must not pull the widget away under Qt.
static int gSelfPanel = 0;
static int CBF_DiscardSelf(int panel, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        DiscardPanel(panel);
        gSelfPanel = -1;
    }
    return 0;
}

TEST_F(UiTest, CallbackMayDiscardItsOwnPanel) {
    static const CallbackEntry table[] = {{"CBF_Test", CBF_DiscardSelf}, {"CBF_TESTP", CBF_DiscardSelf}};
    RegisterCallbacks(table, 2);
    gSelfPanel = LoadTestPanel();
    DisplayPanel(gSelfPanel);
    QTest::mouseClick(UiTest_Widget(gSelfPanel, TESTP_BUTTON), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(gSelfPanel, -1);
    RegisterFixtureTables();
}

TEST_F(UiTest, EventLoopEndsWithTheQuitCode) {
    QTimer::singleShot(10, []() { QuitUserInterface(3); });
    EXPECT_EQ(RunUserInterface(), 3);
    // asked to end before it runs (a close during start-up): it returns at once
    QuitUserInterface(0);
    EXPECT_EQ(RunUserInterface(), 0);
}

// Typed text that was not confirmed with Enter counts before whatever the
// operator does next: a click, a shortcut, a cell of a table.
TEST_F(UiTest, TypedTextCommitsBeforeAnyOtherCallback) {
    int p = LoadTestPanel();
    DisplayPanel(p);
    QWidget* win = UiTest_PanelWidget(p);
    win->activateWindow();
    QApplication::setActiveWindow(win);
    auto* sb = static_cast<QAbstractSpinBox*>(UiTest_Widget(p, TESTP_NUM));
    sb->setKeyboardTracking(false); // as the program's fields: no value before the end of typing
    QWidget* button = UiTest_Widget(p, TESTP_BUTTON);
    button->setFocusPolicy(Qt::TabFocus); // a click leaves the focus where it is
    auto sequence = [] {
        std::vector<std::pair<int, int>> out;
        for (const Ev& e : gEvents) {
            out.emplace_back(e.control, e.event);
        }
        return out;
    };
    using S = std::vector<std::pair<int, int>>;
    auto typeNumber = [&](const char* text) {
        sb->setFocus();
        sb->selectAll();
        QTest::keyClicks(sb, text);
        gEvents.clear();
    };

    // A click: the field commits its typed value before the button hears of it.
    SetCtrlVal(p, TESTP_NUM, 1.0);
    typeNumber("42.5");
    double v = 0;
    GetCtrlVal(p, TESTP_NUM, &v);
    EXPECT_EQ(v, 42.5) << "GetCtrlVal reads what the field shows";
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(sequence(), (S{{TESTP_NUM, EVENT_VAL_CHANGED},
                             {TESTP_NUM, EVENT_COMMIT},
                             {TESTP_BUTTON, EVENT_LEFT_CLICK},
                             {TESTP_BUTTON, EVENT_COMMIT}}));
    GetCtrlVal(p, TESTP_NUM, &v);
    EXPECT_EQ(v, 42.5);
    // Focus leaving later does not commit it a second time.
    gEvents.clear();
    UiTest_Widget(p, TESTP_STRING)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(EventsOf(TESTP_NUM).empty());

    // A shortcut key.
    typeNumber("-7");
    QTest::keyClick(win, Qt::Key_F11);
    // a shortcut releases the button after a short delay
    EXPECT_TRUE(PumpEventsUntil([] { return !EventsOf(TESTP_BUTTON).empty(); }));
    EXPECT_EQ(sequence(),
              (S{{TESTP_NUM, EVENT_VAL_CHANGED}, {TESTP_NUM, EVENT_COMMIT}, {TESTP_BUTTON, EVENT_COMMIT}}));
    GetCtrlVal(p, TESTP_NUM, &v);
    EXPECT_EQ(v, -7.0);

    // A string field, then a change of a table cell.
    QWidget* str = UiTest_Widget(p, TESTP_STRING);
    str->setFocus();
    QTest::keyClicks(str, "xy");
    gEvents.clear();
    ASSERT_EQ(UiTest_UserSetCell(p, TESTP_TABLE, 1, 1, 3.0), 1);
    S got = sequence();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], std::make_pair(int(TESTP_STRING), int(EVENT_COMMIT)));
    EXPECT_EQ(got[1].first, TESTP_TABLE);

    // A table cell typed into and left open: a click keeps what it shows.
    auto* t = static_cast<QTableWidget*>(UiTest_Widget(p, TESTP_TABLE));
    t->setFocus();
    t->setCurrentCell(1, 0);
    t->editItem(t->item(1, 0));
    QApplication::processEvents();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, t);
    QTest::keyClicks(editor, "8.5");
    gEvents.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    got = sequence();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().first, TESTP_TABLE);
    EXPECT_EQ(got.back(), std::make_pair(int(TESTP_BUTTON), int(EVENT_COMMIT)));
    double cell = 0;
    GetTableCellVal(p, TESTP_TABLE, MakePoint(1, 2), &cell);
    EXPECT_EQ(cell, 8.5);

    // Nothing typed: a click is only the click.
    gEvents.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(sequence(), (S{{TESTP_BUTTON, EVENT_LEFT_CLICK}, {TESTP_BUTTON, EVENT_COMMIT}}));
}

// Two shortcut keys in one batch: each animates its button and clicks it a
// moment later. The first one's long operation dims (or hides) the second
// button, whose click then comes while the operation still runs: it must not
// start a second operation inside the first.
static int gPanelOfKeys = 0;
static int gHideInstead = 0;
static int gSendRanInsideGo = 0;
static int gGoRunning = 0;
static int gLongGo = 0; // 0: the button only records its events
struct TimerSpy : QObject {
    int seen = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Timer) {
            seen++;
        }
        return false;
    }
};
static TimerSpy gSendTimer;
static int CBF_LongGo(int panel, int control, int event, int d1, int d2) {
    gEvents.push_back(Ev{panel, control, event, d1, d2});
    if (event != EVENT_COMMIT || gLongGo == 0) {
        return 0;
    }
    if (control == TESTP_SEND) {
        gSendRanInsideGo += gGoRunning;
        return 0;
    }
    if (control != TESTP_BUTTON) {
        return 0;
    }
    gGoRunning = 1;
    SetCtrlAttribute(gPanelOfKeys, TESTP_SEND,
                     gHideInstead ? static_cast<int>(ATTR_VISIBLE) : static_cast<int>(ATTR_DIMMED),
                     gHideInstead ? 0 : 1);
    // runs until the second key's animated click has come (its timer event)
    double end = Timer() + 10.0;
    while (gSendTimer.seen == 0 && Timer() < end) {
        ProcessSystemEvents();
    }
    SetCtrlAttribute(gPanelOfKeys, TESTP_SEND,
                     gHideInstead ? static_cast<int>(ATTR_VISIBLE) : static_cast<int>(ATTR_DIMMED),
                     gHideInstead ? 1 : 0);
    gGoRunning = 0;
    return 0;
}

TEST_F(UiTest, ShortcutOfAButtonDimmedBeforeItsClickDoesNothing) {
    static const CallbackEntry table[] = {{"CBF_Test", CBF_LongGo}, {"CBF_TESTP", CBF_LongGo}};
    RegisterCallbacks(table, 2);
    gLongGo = 0;
    gPanelOfKeys = LoadTestPanel();
    DisplayPanel(gPanelOfKeys);
    QWidget* win = UiTest_PanelWidget(gPanelOfKeys);
    win->activateWindow();
    QApplication::setActiveWindow(win);
    QWidget* send = UiTest_Widget(gPanelOfKeys, TESTP_SEND);
    send->installEventFilter(&gSendTimer);
    // the two keys with nothing in between: both buttons run
    QTest::keyClick(win, Qt::Key_F11);
    QTest::keyClick(win, Qt::Key_F9);
    ASSERT_TRUE(QTest::qWaitFor([] { return !EventsOf(TESTP_SEND).empty(); }, 10000));
    EXPECT_EQ(EventsOf(TESTP_BUTTON), V{EVENT_COMMIT});

    gLongGo = 1;
    for (int hide : {0, 1}) {
        gHideInstead = hide;
        gEvents.clear();
        gSendRanInsideGo = 0;
        gSendTimer.seen = 0;
        QTest::keyClick(win, Qt::Key_F11);
        QTest::keyClick(win, Qt::Key_F9);
        ASSERT_TRUE(
            QTest::qWaitFor([] { return !EventsOf(TESTP_BUTTON).empty() && gGoRunning == 0; }, 10000));
        EXPECT_GT(gSendTimer.seen, 0) << "hide " << hide;
        QApplication::processEvents();
        EXPECT_EQ(EventsOf(TESTP_BUTTON), V{EVENT_COMMIT}) << "hide " << hide;
        EXPECT_TRUE(EventsOf(TESTP_SEND).empty()) << "hide " << hide;
        EXPECT_EQ(gSendRanInsideGo, 0) << "hide " << hide;
    }
    send->removeEventFilter(&gSendTimer);
    gLongGo = 0;
    RegisterFixtureTables();
}

// A number typed beyond a field's range is refused visibly: the operator is told
// the range, the field keeps its previous value, nothing is committed, and what
// the operator asked for next (a click) does not run without the value.
TEST_F(UiTest, TypedNumberBeyondTheRangeIsRefusedVisibly) {
    int p = LoadTestPanel();
    DisplayPanel(p);
    QWidget* win = UiTest_PanelWidget(p);
    win->activateWindow();
    QApplication::setActiveWindow(win);
    auto* sb = static_cast<QAbstractSpinBox*>(UiTest_Widget(p, TESTP_NUM));
    sb->setKeyboardTracking(false); // as the program's fields
    QWidget* button = UiTest_Widget(p, TESTP_BUTTON);
    button->setFocusPolicy(Qt::TabFocus);
    SetCtrlAttribute(p, TESTP_NUM, ATTR_MIN_VALUE, 10.0);
    SetCtrlAttribute(p, TESTP_NUM, ATTR_MAX_VALUE, 31.0);
    EXPECT_EQ(sb->toolTip(), QStringLiteral("TESTP_NUM: 10.0 to 31.0"));
    struct Case {
        const char* typed;
        const char* thenKey; // "enter", "click" or "" (the refusal comes with the key)
        const char* named;   // what the message says was typed
    } const cases[] = {
        {"40", "", "40"},    // the widget would keep "4" in silence
        {"-", "", "-"},      // below any value the field takes
        {"5", "enter", "5"}, // would become the old value again in silence
        {"5", "click", "5"}, // a click commits it first: refused, and the click does nothing
        {"5", "key", "5"},   // so does the button's shortcut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetCtrlVal(p, TESTP_NUM, 12.0);
        UiTest_ClearPopups();
        sb->setFocus();
        sb->selectAll();
        gEvents.clear();
        QTest::keyClicks(sb, c.typed);
        if (std::string(c.thenKey) == "enter") QTest::keyClick(sb, Qt::Key_Return);
        if (std::string(c.thenKey) == "click") QTest::mouseClick(button, Qt::LeftButton);
        if (std::string(c.thenKey) == "key") {
            QTest::keyClick(win, Qt::Key_F11);
            QTest::qWait(150); // a shortcut releases the button after a short delay
        }
        ASSERT_EQ(UiTest_Popups().size(), 1u);
        EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
        const std::string text = UiTest_Popups()[0].text;
        EXPECT_NE(text.find("TESTP_NUM takes values from 10.0 to 31.0"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string(c.named) + " is not taken: the field keeps 12.0"), std::string::npos)
            << text;
        double v = 0;
        GetCtrlVal(p, TESTP_NUM, &v);
        EXPECT_EQ(v, 12.0);
        EXPECT_EQ(sb->text(), QStringLiteral("12.0"));
        for (int e : EventsOf(TESTP_NUM))
            EXPECT_NE(e, EVENT_VAL_CHANGED);
        for (int e : EventsOf(TESTP_BUTTON))
            EXPECT_NE(e, EVENT_COMMIT);
        // the next click or key, with nothing typed, runs as ever
        gEvents.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(win, Qt::Key_F11);
        ASSERT_TRUE(QTest::qWaitFor([] { return EventsOf(TESTP_BUTTON).size() >= 3; }, 5000));
        EXPECT_EQ(EventsOf(TESTP_BUTTON), (V{EVENT_LEFT_CLICK, EVENT_COMMIT, EVENT_COMMIT}));
    }
    // in range: taken as before
    UiTest_ClearPopups();
    sb->setFocus();
    sb->selectAll();
    QTest::keyClicks(sb, "25");
    QTest::keyClick(sb, Qt::Key_Return);
    EXPECT_TRUE(UiTest_Popups().empty());
    double v = 0;
    GetCtrlVal(p, TESTP_NUM, &v);
    EXPECT_EQ(v, 25.0);
}
