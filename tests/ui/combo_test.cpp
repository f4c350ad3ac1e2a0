// SPDX-License-Identifier: GPL-3.0-or-later
// The server history: a drop-down over a string field that stays the control.
#include "ui_fixture.h"

#include <QLineEdit>
#include <QTest>

TEST_F(UiTest, ComboHistoryOverAStringField) {
    int p = LoadTestPanel();
    ASSERT_EQ(Combo_NewComboBox(p, TESTP_STRING), 0);
    EXPECT_LT(Combo_NewComboBox(p, TESTP_NUM), 0); // only over a string field
    Combo_SetComboAttribute(p, TESTP_STRING, ATTR_COMBO_FRAME_COLOR, VAL_LT_GRAY);
    int v = 0;
    Combo_GetComboAttribute(p, TESTP_STRING, ATTR_COMBO_FRAME_COLOR, &v);
    EXPECT_EQ(v, VAL_LT_GRAY);

    Combo_InsertComboItem(p, TESTP_STRING, -1, "10.0.0.1");
    Combo_InsertComboItem(p, TESTP_STRING, -1, "10.0.0.2");
    Combo_InsertComboItem(p, TESTP_STRING, 0, "sensor.local");
    Combo_GetComboAttribute(p, TESTP_STRING, ATTR_COMBO_NUM_ITEMS, &v);
    EXPECT_EQ(v, 3);
    int idx = -2;
    Combo_GetIndexFromValue(p, TESTP_STRING, &idx, "10.0.0.2");
    EXPECT_EQ(idx, 2);
    Combo_GetIndexFromValue(p, TESTP_STRING, &idx, "nothere");
    EXPECT_EQ(idx, -1);
    char text[8];
    Combo_GetValueFromIndex(p, TESTP_STRING, 0, text, sizeof text);
    EXPECT_STREQ(text, "sensor."); // bounded
    EXPECT_LT(Combo_GetValueFromIndex(p, TESTP_STRING, 3, text, sizeof text), 0);

    // picking an item is the operator's change of the field
    gEvents.clear();
    EXPECT_EQ(UiTest_ComboPick(p, TESTP_STRING, 1), 1);
    EXPECT_EQ(EventsOf(TESTP_STRING), (std::vector<int>{EVENT_VAL_CHANGED, EVENT_COMMIT}));
    char value[64];
    GetCtrlVal(p, TESTP_STRING, value);
    EXPECT_STREQ(value, "10.0.0.1");
    SetCtrlVal(p, TESTP_STRING, "typed.host");
    GetCtrlVal(p, TESTP_STRING, value);
    EXPECT_STREQ(value, "typed.host");
    // Enter in the field commits as before
    DisplayPanel(p);
    gEvents.clear();
    QTest::keyClick(UiTest_Widget(p, TESTP_STRING), Qt::Key_Return);
    EXPECT_EQ(EventsOf(TESTP_STRING), std::vector<int>{EVENT_COMMIT});

    Combo_DeleteComboItem(p, TESTP_STRING, 1, -1);
    Combo_GetComboAttribute(p, TESTP_STRING, ATTR_COMBO_NUM_ITEMS, &v);
    EXPECT_EQ(v, 1);
    Combo_SetComboAttribute(p, TESTP_STRING, ATTR_COMBO_VISIBLE, 0);
    Combo_GetComboAttribute(p, TESTP_STRING, ATTR_COMBO_VISIBLE, &v);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(UiTest_Widget(p, TESTP_STRING)->isHidden());
    SetCtrlAttribute(p, TESTP_STRING, ATTR_DIMMED, 1);
    EXPECT_EQ(UiTest_ComboPick(p, TESTP_STRING, 0), 0);

    EXPECT_EQ(Combo_DiscardComboBox(p, TESTP_STRING), 0);
    EXPECT_LT(Combo_InsertComboItem(p, TESTP_STRING, -1, "x"), 0);
    EXPECT_TRUE(static_cast<QLineEdit*>(UiTest_Widget(p, TESTP_STRING))->actions().isEmpty());
}
