// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter panels as the operator edits them: notices, dimmed and hidden
// controls, the TRIGGER list and the view of the teach table.
#include <gtest/gtest.h>

#include "panel_helpers.h"
#include "shell/helptexts.h"
#include "shell/panelrules.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr const char* kProfileNotice = " Notice:  \n The Profile range must be at least 25%.";
constexpr const char* kAnalogNotice = "Notice:  \n Analog output range must be higher than 10 units.";
constexpr const char* kMaxVecNotice =
    " ATTENTION! \n \n MAXVEC-No. IS TOO HIGH \n DECREASE MAXVEC-No. OR SWITCH TO OUTMODE=BINARY";

class ParameterRules : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(ResetParameterPanels()); }
    void TearDown() override { EXPECT_EQ(UiTest_UnexpectedPopups(), 0); }
};

struct RangeCase {
    int begin, end;
    bool notice;
};

TEST_F(ParameterRules, ProfileRangeNoticeBelowTwentyFivePercent) {
    // The profile fields are live only with a profiling trigger.
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_TRIGGER, TRIGGER_SELF), 1);
    const RangeCase cases[] = {
        {10, 35, false}, {10, 34, true}, {50, 50, true}, {60, 40, true}, {0, 100, false}};
    for (const RangeCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.begin << " to " << k.end);
        SetCtrlVal(hPARAP, PARAP_PROFILEBEGIN, k.begin);
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_PROFILEEND, k.end), 1);
        EXPECT_EQ(MessagesShown("INFO!", kProfileNotice), k.notice ? 1 : 0);
        // Nothing is corrected.
        EXPECT_EQ(Field(hPARAP, PARAP_PROFILEBEGIN), k.begin);
        EXPECT_EQ(Field(hPARAP, PARAP_PROFILEEND), k.end);
    }
}

TEST_F(ParameterRules, AnalogRangeNoticeBelowTenUnits) {
    const RangeCase cases[] = {{0, 10, false}, {5, 4, true}, {0, 9, true}, {7, 7, true}, {100, 200, false}};
    for (const RangeCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.begin << " to " << k.end);
        SetCtrlVal(hPARAP, PARAP_ANALOGEND, k.end);
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_ANALOGBEGIN, k.begin), 1);
        EXPECT_EQ(MessagesShown("INFO!", kAnalogNotice), k.notice ? 1 : 0);
        EXPECT_EQ(Field(hPARAP, PARAP_ANALOGBEGIN), k.begin);
        EXPECT_EQ(Field(hPARAP, PARAP_ANALOGEND), k.end);
    }
}

TEST_F(ParameterRules, MaxVecColoursRowsAndWarnsOnlyForDirectOutputs) {
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_MAXVEC, 6), 1);
    EXPECT_EQ(MessagesShown("INFO!", kMaxVecNotice), 0);
    for (int row = 1; row <= 31; ++row)
        EXPECT_EQ(RowLabelColour(row), row <= 6 ? VAL_DK_GREEN : VAL_RED) << row;

    // A DIRECT output mode cannot serve six vectors; the value stays.
    int directIndex = -1;
    int items = 0;
    GetNumListItems(hPARAP, PARAP_OUTMODE, &items);
    for (int i = 0; i < items && directIndex < 0; ++i) {
        SetCtrlIndex(hPARAP, PARAP_OUTMODE, i);
        if (Field(hPARAP, PARAP_OUTMODE) != kOutmodeBinary) directIndex = i;
    }
    ASSERT_GE(directIndex, 0) << "OUTMODE offers no DIRECT mode";
    const int direct = Field(hPARAP, PARAP_OUTMODE);
    SetCtrlVal(hPARAP, PARAP_OUTMODE, kOutmodeBinary);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_OUTMODE, direct), 1);
    EXPECT_EQ(MessagesShown("INFO!", kMaxVecNotice), 1);
    EXPECT_EQ(Field(hPARAP, PARAP_MAXVEC), 6);

    // Five is the most a DIRECT mode serves: no notice. Zero makes every row red.
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_MAXVEC, 5), 1);
    EXPECT_EQ(MessagesShown("INFO!", kMaxVecNotice), 0);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_MAXVEC, 0), 1);
    for (int row = 1; row <= 31; ++row)
        EXPECT_EQ(RowLabelColour(row), VAL_RED) << row;
}

TEST_F(ParameterRules, ExternTeachRemovesAndRestoresTheExternalTriggersOnce) {
    ASSERT_EQ(TriggerItems(), 7);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_EXTERNTEACH, 1), 1);
    EXPECT_EQ(TriggerItems(), 2);
    EXPECT_EQ(Field(hPARAP, PARAP_TRIGGER), TRIGGER_CONT);

    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_EXTERNTEACH, 0), 1);
    EXPECT_EQ(TriggerItems(), 7);
    ApplyExternTeachView(); // off again: no second set of entries
    EXPECT_EQ(TriggerItems(), 7);
    const char* labels[] = {"EXT1", "EXT2", "EXT3", "EXT4", "2 REF"};
    for (int i = 0; i < 5; ++i) {
        int index = -1;
        GetIndexFromValue(hPARAP, PARAP_TRIGGER, &index, 2 + i);
        EXPECT_EQ(index, 2 + i) << labels[i];
    }

    // On with EXT1 shown (after a GET or a file load): back to CONT, only CONT and SELF left.
    SetCtrlVal(hPARAP, PARAP_TRIGGER, TRIGGER_EXT1);
    SetCtrlVal(hPARAP, PARAP_EXTERNTEACH, 1);
    ApplyExternTeachView();
    EXPECT_EQ(Field(hPARAP, PARAP_TRIGGER), TRIGGER_CONT);
    EXPECT_EQ(TriggerItems(), 2);
}

struct TriggerCase {
    int evalMode, trigger;
    int monitorShown, ref2Shown, profileShown, trigLedShown;
    int averageDimmed, stTrshDimmed, profileRangeDimmed, externTeachDimmed;
};

TEST_F(ParameterRules, TriggerSetsTheDependentControls) {
    const TriggerCase cases[] = {
        {1, TRIGGER_CONT, 0, 0, 0, 0, 0, 1, 1, 0}, {0, TRIGGER_SELF, 0, 0, 1, 1, 1, 0, 0, 0},
        {1, TRIGGER_SELF, 1, 0, 1, 1, 1, 0, 0, 0}, {1, TRIGGER_EXT1, 1, 0, 0, 1, 0, 1, 1, 1},
        {0, TRIGGER_EXT2, 0, 0, 0, 1, 0, 1, 1, 1}, {1, TRIGGER_EXT3, 1, 0, 1, 1, 1, 1, 0, 1},
        {1, TRIGGER_EXT4, 1, 0, 0, 1, 0, 1, 1, 1}, {1, TRIGGER_2REF, 0, 1, 0, 1, 0, 1, 1, 1},
        {0, TRIGGER_2REF, 0, 1, 0, 1, 0, 1, 1, 1},
    };
    for (const TriggerCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "EVALMODE " << k.evalMode << " TRIGGER " << k.trigger);
        SetCtrlVal(hPARAP, PARAP_EVALMODE, k.evalMode);
        SetCtrlVal(hPARAP, PARAP_EXTERNTEACH, 1);
        ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_TRIGGER, k.trigger), 1);
        EXPECT_EQ(Visible(hMAINP, MAINP_MONITOR), k.monitorShown);
        EXPECT_EQ(Visible(hCALIBP1, CALIBP1_REF2), k.ref2Shown);
        EXPECT_EQ(Visible(hCALIBP3, CALIBP3_SENDREF2), k.ref2Shown);
        EXPECT_EQ(Visible(hDATAP, DATAP_PROFILE), k.profileShown);
        EXPECT_EQ(Visible(hDATAP, DATAP_PP), k.profileShown);
        EXPECT_EQ(Visible(hDATAP, DATAP_TRIGLED), k.trigLedShown);
        EXPECT_EQ(Dimmed(hPARAP, PARAP_AVERAGE), k.averageDimmed);
        EXPECT_EQ(Dimmed(hPARAP, PARAP_STTRSH), k.stTrshDimmed);
        EXPECT_EQ(Dimmed(hPARAP, PARAP_PROFILEBEGIN), k.profileRangeDimmed);
        EXPECT_EQ(Dimmed(hPARAP, PARAP_PROFILEEND), k.profileRangeDimmed);
        EXPECT_EQ(Dimmed(hPARAP, PARAP_EXTERNTEACH), k.externTeachDimmed);
        // The external triggers cannot go with external teach: it is switched off.
        EXPECT_EQ(Field(hPARAP, PARAP_EXTERNTEACH), k.externTeachDimmed ? 0 : 1);
    }
}

struct HeaderCase {
    int evalMode, trigger;
    const char* headers[4];
};

TEST_F(ParameterRules, ColumnHeadersFollowEvalModeAndTrigger) {
    const HeaderCase cases[] = {
        {0, TRIGGER_EXT3, {"NORM", "N TOL", "INT", "I TOL"}},
        {1, TRIGGER_EXT3, {"GF", "GF TOL", "PP TOL", ""}},
        {1, TRIGGER_SELF, {"GF", "GF TOL", "PP TOL", ""}},
        {1, TRIGGER_EXT1, {"GF", "GF TOL", "", ""}},
        {1, TRIGGER_CONT, {"GF", "GF TOL", "", ""}},
    };
    for (const HeaderCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "EVALMODE " << k.evalMode << " TRIGGER " << k.trigger);
        SetCtrlVal(hPARAP, PARAP_EVALMODE, k.evalMode);
        SetCtrlVal(hPARAP, PARAP_TRIGGER, k.trigger);
        ApplyTeachTableView();
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(ColumnHeader(c + 1), k.headers[c]) << "column " << c + 1;
    }
}

TEST_F(ParameterRules, EvalModeSwitchesSourceFieldsAndDecimals) {
    SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 1), 87.35);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_EVALMODE, 1), 1);
    int decimals = -1;
    EXPECT_EQ(Field(hDATAP, DATAP_SOURCE), 2);
    EXPECT_EQ(Dimmed(hPARAP, PARAP_INTLIM), 1);
    EXPECT_EQ(Dimmed(hPARAP, PARAP_BIAS), 0);
    EXPECT_EQ(Visible(hMAINP, MAINP_CALIBRATE), 1);
    GetTableCellAttribute(hTTP, TTP_TABLE, MakePoint(4, 31), ATTR_PRECISION, &decimals);
    EXPECT_EQ(decimals, 1);

    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_EVALMODE, 0), 1);
    EXPECT_EQ(Field(hDATAP, DATAP_SOURCE), 0);
    EXPECT_EQ(Dimmed(hPARAP, PARAP_INTLIM), 0);
    EXPECT_EQ(Dimmed(hPARAP, PARAP_BIAS), 1);
    EXPECT_EQ(Visible(hMAINP, MAINP_CALIBRATE), 0);
    GetTableCellAttribute(hTTP, TTP_TABLE, MakePoint(1, 1), ATTR_PRECISION, &decimals);
    EXPECT_EQ(decimals, 0);
    // Decimals only format the cell: the value itself stays.
    double cell = 0;
    GetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 1), &cell);
    EXPECT_DOUBLE_EQ(cell, 87.35);
}

TEST_F(ParameterRules, PowerSliderOnlyForStaticPowerMode) {
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_PMODE, 1), 1);
    EXPECT_EQ(Dimmed(hPARAP, PARAP_POWER), 1);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_PMODE, 0), 1);
    EXPECT_EQ(Dimmed(hPARAP, PARAP_POWER), 0);
}

TEST_F(ParameterRules, RightClickExplainsTheControlAndChangesNothing) {
    struct {
        int panel, ctrl;
        const char* callback;
    } const cases[] = {
        {hPARAP, PARAP_POWER, "CBF_SlidePower"},
        {hPARAP, PARAP_PMODE, "CBF_EditPmode"},
        {hPARAP, PARAP_AVERAGE, "CBF_EditAverage"},
        {hPARAP, PARAP_EVALMODE, "CBF_Evalmode"},
        {hPARAP, PARAP_HOLD, "CBF_EditHold"},
        {hPARAP, PARAP_INTLIM, "CBF_EditIntlim"},
        {hPARAP, PARAP_MAXVEC, "CBF_EditMaxNo"},
        {hPARAP, PARAP_OUTMODE, "CBF_EditDigitalOutmode"},
        {hPARAP, PARAP_TRIGGER, "CBF_EditTrigger"},
        {hPARAP, PARAP_EXTERNTEACH, "CBF_ExternTeach"},
        {hPARAP, PARAP_ANALOGBEGIN, "CBF_AnaOutBegEnd"},
        {hPARAP, PARAP_ANALOGEND, "CBF_AnaOutBegEnd"},
        {hPARAP, PARAP_BIAS, "CBF_EditBias"},
        {hPARAP, PARAP_PROFILEBEGIN, "CBF_ProfileBegEnd"},
        {hPARAP, PARAP_PROFILEEND, "CBF_ProfileBegEnd"},
        {hMAINP, MAINP_SEND, "CBF_ButtonSend"},
        {hMAINP, MAINP_GET, "CBF_ButtonGet"},
        {hPARAP, PARAP_STTRSH, "CBF_EditStTrsh"},
    };
    // A set that would raise notices if a rule ran.
    SetCtrlVal(hPARAP, PARAP_PROFILEBEGIN, 50);
    SetCtrlVal(hPARAP, PARAP_PROFILEEND, 50);
    SetCtrlVal(hPARAP, PARAP_OUTMODE, 0);
    SetCtrlVal(hPARAP, PARAP_MAXVEC, 9);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.callback);
        const HelpEntry* help = FindHelpEntry(k.callback);
        ASSERT_NE(help, nullptr);
        SetCtrlAttribute(k.panel, k.ctrl, ATTR_DIMMED, 0); // dimmed controls get no events
        const PanelSnapshot before = TakePanelSnapshot();
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_Event(k.panel, k.ctrl, EVENT_RIGHT_CLICK), 1);
        ASSERT_EQ(UiTest_Popups().size(), 1u);
        EXPECT_EQ(UiTest_Popups()[0].title, help->title);
        EXPECT_EQ(UiTest_Popups()[0].text, help->text);
        EXPECT_TRUE(SameSnapshot(TakePanelSnapshot(), before));
    }
}

} // namespace

// A change of EVALMODE keeps the cells' numbers, which the sensor then reads in
// the new mode: with taught rows the operator is told which ones and what to do;
// the cells stay as they are.
TEST_F(ParameterRules, EvalModeChangeWithTaughtRowsSaysTheyMustBeTaughtAgain) {
    for (int r = 1; r <= 31; ++r)
        for (int c = 1; c <= 4; ++c)
            SetTableCellVal(hTTP, TTP_TABLE, MakePoint(c, r), 0.0);
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_EVALMODE, 1), 1);
    EXPECT_TRUE(UiTest_Popups().empty()) << "no rows taught: nothing to say";
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_EVALMODE, 0), 1);

    const double row0[] = {833, 20, 2250, 200};
    for (int c = 1; c <= 4; ++c)
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(c, 1), row0[c - 1]);
    SetTableCellVal(hTTP, TTP_TABLE, MakePoint(3, 4), 1500.0);
    struct Case {
        int mode;
        const char* message; // nullptr: no message
    } const cases[] = {
        {1,
         " EVALMODE is now GF, but the teach table holds rows taught under NORM/INT: \n No. 0, 3 \n \n The "
         "sensor would read their numbers as GF values. \n Teach these rows again, or reset the table (RESET "
         "TABLE), before SEND."},
        {1, nullptr}, // the same mode chosen again
        {0,
         " EVALMODE is now NORM/INT, but the teach table holds rows taught under GF: \n No. 0, 3 \n \n The "
         "sensor would read their numbers as NORM/INT values. \n Teach these rows again, or reset the table "
         "(RESET TABLE), before SEND."},
    };
    for (const Case& k : cases) {
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_EVALMODE, k.mode), 1);
        if (k.message == nullptr) {
            EXPECT_TRUE(UiTest_Popups().empty());
        } else {
            EXPECT_EQ(MessagesShown("ATTENTION!", k.message), 1);
            EXPECT_EQ(UiTest_Popups().size(), 1u);
        }
        for (int c = 1; c <= 4; ++c) {
            double cell = -1;
            GetTableCellVal(hTTP, TTP_TABLE, MakePoint(c, 1), &cell);
            EXPECT_EQ(cell, row0[c - 1]) << "the cells stay";
        }
    }
    for (int r = 1; r <= 31; ++r)
        for (int c = 1; c <= 4; ++c)
            SetTableCellVal(hTTP, TTP_TABLE, MakePoint(c, r), 0.0);
}
