// SPDX-License-Identifier: GPL-3.0-or-later
// TEACH DATA TO and RESET TABLE on the loaded teach-table panel.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QTest>

#include "app_fixture.h"
#include "live/dataframe.h"
#include "live/teach.h"
#include "shell/navigation.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr int kEvalNormInt = 0, kEvalGf = 1;
constexpr int kStat = 0, kDyn = 1;
constexpr int kCont = 0, kExt3 = 4;

class TeachTable : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsurePanelsLoaded());
        MeasuredValues = MeasuredFrame{};
        MeasuredValues.norm = 612;
        MeasuredValues.intensity = 1500;
        MeasuredValues.gf = 87.3;
        for (int r = 1; r <= 31; ++r)
            for (int c = 1; c <= 4; ++c)
                SetTableCellVal(hTTP, TTP_TABLE, MakePoint(c, r), 7.0);
    }
    void Parameters(int evalMode, int pmode, int trigger, unsigned no, int autoInc) {
        // The external trigger entries join the ring only while EXTERN TEACH is off.
        int index = -1;
        if (GetIndexFromValue(hPARAP, PARAP_TRIGGER, &index, trigger) < 0 || index < 0)
            InsertListItem(hPARAP, PARAP_TRIGGER, -1, "EXT", trigger);
        SetCtrlVal(hPARAP, PARAP_EVALMODE, evalMode);
        SetCtrlVal(hPARAP, PARAP_PMODE, pmode);
        SetCtrlVal(hPARAP, PARAP_TRIGGER, trigger);
        SetCtrlVal(hTTP, TTP_NO, no);
        SetCtrlVal(hTTP, TTP_AUTOINC, autoInc);
    }
    static double Cell(int column, int row) {
        double v = -1.0;
        GetTableCellVal(hTTP, TTP_TABLE, MakePoint(column, row), &v);
        return v;
    }
    static int No() {
        int no = -1;
        GetCtrlVal(hTTP, TTP_NO, &no);
        return no;
    }
};

TEST_F(TeachTable, TeachDataToWritesTheChosenRow) {
    struct {
        const char* name;
        int evalMode, pmode, trigger;
        unsigned no;
        int autoInc;
        double row[4]; // 7.0: the cell kept its content
        int noAfter;
    } const cases[] = {
        {"NORM/INT, STAT, increment", kEvalNormInt, kStat, kCont, 3, 1, {612.0, 25.0, 1500.0, 100.0}, 4},
        {"NORM/INT, DYN", kEvalNormInt, kDyn, kCont, 3, 1, {612.0, 25.0, 1500.0, 20.0}, 4},
        {"GF, CONT", kEvalGf, kStat, kCont, 3, 1, {87.3, 2.0, 7.0, 7.0}, 4},
        {"GF, EXT3", kEvalGf, kStat, kExt3, 3, 1, {87.3, 2.0, 3.0, 7.0}, 4},
        {"last row stays", kEvalNormInt, kStat, kCont, 30, 1, {612.0, 25.0, 1500.0, 100.0}, 30},
        {"increment off", kEvalNormInt, kStat, kCont, 3, 0, {612.0, 25.0, 1500.0, 100.0}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Parameters(c.evalMode, c.pmode, c.trigger, c.no, c.autoInc);
        ASSERT_EQ(UiTest_Commit(hTTP, TTP_TEACH), 1);
        const int row = static_cast<int>(c.no) + 1;
        for (int col = 1; col <= 4; ++col)
            EXPECT_DOUBLE_EQ(Cell(col, row), c.row[col - 1]) << "column " << col;
        EXPECT_DOUBLE_EQ(Cell(1, row + (row < 31 ? 1 : -1)), 7.0) << "a neighbouring row changed";
        EXPECT_EQ(No(), c.noAfter);
    }
}

// No.: typed and not confirmed with Enter, then TEACH DATA TO clicked: the
// typed row is written, row 0 is left alone.
TEST_F(TeachTable, TypedNumberCountsWhenTeachIsClicked) {
    Parameters(kEvalNormInt, kStat, kCont, 0, 1);
    ShowChildPanel(3, 0);
    DisplayPanel(hMAINP);
    QApplication::setActiveWindow(UiTest_PanelWidget(hMAINP));
    auto* no = qobject_cast<QAbstractSpinBox*>(UiTest_Widget(hTTP, TTP_NO));
    ASSERT_NE(no, nullptr);
    no->setFocus();
    no->selectAll();
    QTest::keyClicks(no, "5");
    QTest::mouseClick(UiTest_Widget(hTTP, TTP_TEACH), Qt::LeftButton);

    EXPECT_DOUBLE_EQ(Cell(1, 6), 612.0);
    EXPECT_DOUBLE_EQ(Cell(1, 1), 7.0);
    EXPECT_EQ(No(), 6);
}

TEST_F(TeachTable, BeforeAnyFrameTheValuesAreZeroAndTheTolerancesDefaults) {
    MeasuredValues = MeasuredFrame{};
    Parameters(kEvalNormInt, kStat, kCont, 0, 1);
    TeachCurrentValues();
    EXPECT_EQ(Cell(1, 1), 0.0);
    EXPECT_EQ(Cell(2, 1), 25.0);
    EXPECT_EQ(Cell(3, 1), 0.0);
    EXPECT_EQ(Cell(4, 1), 100.0);
}

TEST_F(TeachTable, ResetAsksFirstThenClearsEveryCellToZeroAndNoToZero) {
    SetCtrlVal(hTTP, TTP_NO, 12u);
    SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 5), 833.0);
    UiTest_ClearPopups();
    // No: the table stays as it is
    UiTest_QueueConfirm(0);
    ASSERT_EQ(UiTest_Commit(hTTP, TTP_RESET), 1);
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].kind, "confirm");
    EXPECT_EQ(UiTest_Popups()[0].title, "CONFIRM!");
    EXPECT_EQ(Cell(1, 5), 833.0);
    EXPECT_EQ(No(), 12);
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hTTP, TTP_RESET), 1);
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
    for (int r = 1; r <= 31; ++r)
        for (int c = 1; c <= 4; ++c)
            ASSERT_EQ(Cell(c, r), 0.0) << "row " << r << " column " << c;
    EXPECT_EQ(No(), 0);
}

} // namespace
