// SPDX-License-Identifier: GPL-3.0-or-later
// Calibration data against the simulated sensor: the table stores, the curve
// upload of the send buttons, and their messages.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "calib/bestfit.h"
#include "calib/calib_exchange.h"
#include "calib_fixture.h"
#include "link/com232.h"
#include "shell/eventlog.h"
#include "sim_sensor.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

const char kSaveTable[] = "CONFIRM!|Do you want to save \ncalibration table to EEPROM?";
const char kTableSaved[] = "INFO!|Calibration table was saved to EE.";
const char kTableNotSaved[] = "ATTENTION!|Calibration table was NOT saved to EE.";
const char kSaveRef1[] = "CONFIRM!|Do you want to save  \nREF1 CALIBRATION DATA to EEPROM?";
const char kSaveRef2[] = "CONFIRM!|Do you want to save  \nREF2 CALIBRATION DATA to EEPROM?";
const char kCurveSaved[] = "INFO!|Calibration data were saved to EEPROM.";
const char kCurveFailed[] = "ATTENTION!|Calibration failed.";
const char kCurveNotSaved[] = "ATTENTION!|Calibration data were not saved to EEPROM.";
const char kCannotSave[] = "ATTENTION!|Data can not be saved. \nCheck grid and repeat calculation.";
const char kIncomplete1[] = "ATTENTION!|The sensor now holds an incomplete REF1 calibration curve! \nRepeat "
                            "SEND REF1 CALIBRATION DATA.";
const char kIncomplete2[] = "ATTENTION!|The sensor now holds an incomplete REF2 calibration curve! \nRepeat "
                            "SEND REF2 CALIBRATION DATA.";
constexpr uint16_t kErasedWord = 0xFFFF;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class CalibExchange : public CalibSensor {
  protected:
    void SetUp() override {
        CalibSensor::SetUp();
        // The REF2 send button shows only with TRIGGER "2 REF".
        SetCtrlAttribute(hCALIBP3, CALIBP3_SENDREF2, ATTR_VISIBLE, 1);
    }
};

// A table with a disabled row and values that show the ×10 truncation.
void FillSampleTable() {
    SetCell(2, 1, 12.34);
    SetCell(2, 2, 250.0);
    SetCell(3, 1, 500.0);
    SetCell(3, 2, 480.5);
}

TEST_F(CalibExchange, TableStoreFollowsTheSelector) {
    struct Case {
        int selector;
        uint16_t write, read;
        int store;
    };
    const Case cases[] = {{2, 34, 35, 1}, {1, 32, 33, 0}, {5, 32, 33, 0}};
    for (const Case& c : cases) {
        ResetSensor(sensor_);
        SetDefaultTable();
        FillSampleTable();
        SetCtrlVal(hCALIBP2, CALIBP2_SOURCE, c.selector);
        UiTest_ClearPopups();
        UiTest_QueueConfirm(1);
        ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_WRITE), 1);

        EXPECT_EQ(PopupLog(), (std::vector<std::string>{kSaveTable, kTableSaved})) << c.selector;
        EXPECT_EQ(sensor_->RequestCommands(), std::vector<uint16_t>(10, c.write)) << c.selector;
        const int16_t* stored = sensor_->Model().tables[c.store];
        EXPECT_EQ(stored[0], 0);
        EXPECT_EQ(stored[2], 123);
        EXPECT_EQ(stored[3], 2500);
        EXPECT_EQ(stored[5], 4805);
        EXPECT_EQ(stored[6], -10);
        EXPECT_EQ(stored[98], 20000);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(Word(Requests(sensor_, c.write)[k], 2), k);

        sensor_->ClearTrace();
        ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_RESET), 1);
        ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_READ), 1);
        EXPECT_EQ(sensor_->RequestCommands(), std::vector<uint16_t>(10, c.read)) << c.selector;
        EXPECT_DOUBLE_EQ(Cell(2, 1), 12.3);
        EXPECT_DOUBLE_EQ(Cell(2, 2), 250.0);
        EXPECT_DOUBLE_EQ(Cell(3, 2), 480.5);
        EXPECT_DOUBLE_EQ(Cell(4, 1), -1.0);
        EXPECT_DOUBLE_EQ(Cell(50, 2), 2000.0);
        EXPECT_EQ(Dimmed(hCALIBP2, CALIBP2_READ), 0);
    }
}

// The table store keeps signed tenths: 4000.0 would come back as -2553.6. Such
// a cell is refused before anything is sent, and selected; the edges go through.
TEST_F(CalibExchange, ACellTheStoreCannotHoldIsRefusedBeforeTheWrite) {
    const char kBeyondStore[] = "ATTENTION!|Cells of a sensor table must lie within -3276.8 and 3276.7! "
                                "\r\nThe table was not written.";
    struct Case {
        int row, column;
        double value;
        bool refused;
    };
    const Case cases[] = {
        {5, 2, 4000.0, true},  {6, 2, 3276.8, true},   {7, 1, -3276.9, true},
        {8, 2, 3276.7, false}, {9, 2, -3276.8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ResetSensor(sensor_);
        SetDefaultTable();
        SetCell(c.row, c.column == 1 ? 2 : 1, 100.0);
        SetCell(c.row, c.column, c.value);
        SetCtrlVal(hCALIBP2, CALIBP2_SOURCE, 1);
        UiTest_ClearPopups();
        if (!c.refused) UiTest_QueueConfirm(1);
        ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_WRITE), 1);
        if (c.refused) {
            EXPECT_EQ(PopupLog(), std::vector<std::string>{kBeyondStore});
            EXPECT_TRUE(sensor_->RequestCommands().empty());
            Rect s = MakeRect(0, 0, 0, 0);
            GetTableSelection(hCALIBP2, CALIBP2_TABLE, &s);
            EXPECT_EQ(s.top, c.row);
            EXPECT_EQ(s.left, c.column);
            continue;
        }
        EXPECT_EQ(PopupLog(), (std::vector<std::string>{kSaveTable, kTableSaved}));
        ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_RESET), 1);
        ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_READ), 1);
        EXPECT_DOUBLE_EQ(Cell(c.row, c.column), c.value) << "the store gives the cell back as it was";
    }
}

TEST_F(CalibExchange, DecliningTheTableWriteSendsNothing) {
    SetCtrlVal(hCALIBP2, CALIBP2_SOURCE, 1);
    UiTest_QueueConfirm(0);
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_WRITE), 1);
    EXPECT_EQ(PopupLog(), std::vector<std::string>{kSaveTable});
    EXPECT_TRUE(sensor_->RequestCommands().empty());
}

TEST_F(CalibExchange, SilentSensorFailsTheTableTransfersAndKeepsTheTable) {
    sensor_->Model().tables[0][2] = 777;
    sensor_->Options().answerFirst = sensor_->RequestCount() + 4; // block 4 times out
    SetCtrlVal(hCALIBP2, CALIBP2_SOURCE, 1);
    FillSampleTable();
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_READ), 1);
    EXPECT_EQ(sensor_->RequestCommands(), std::vector<uint16_t>(5, 33));
    EXPECT_EQ(LinkOk, 0);
    EXPECT_DOUBLE_EQ(Cell(2, 1), 12.34); // not 77.7
    char status[64] = "";
    GetCtrlVal(hDATAP, DATAP_STATUS, status);
    EXPECT_STREQ(status, "TIMEOUT");

    // The link is reconnected by the next test's set-up; a write meets the same silence.
    sensor_->ClearTrace();
    sensor_->Options().answerFirst = sensor_->RequestCount();
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_WRITE), 1);
    EXPECT_EQ(sensor_->RequestCommands(), std::vector<uint16_t>{32}); // stops at the first block
    EXPECT_EQ(PopupLog(), (std::vector<std::string>{kSaveTable, kTableNotSaved}));
}

TEST_F(CalibExchange, SendButtonsUploadTheCurveIntoTheirArea) {
    struct Case {
        int ctrl;
        const char* question;
        uint16_t base;
    };
    const Case cases[] = {{CALIBP3_SENDREF1, kSaveRef1, 0x1700}, {CALIBP3_SENDREF2, kSaveRef2, 0x1B00}};
    for (const Case& c : cases) {
        ResetSensor(sensor_);
        SetDefaultTable();
        SetCell(2, 1, 100.0);
        SetCell(2, 2, 120.0);
        UiTest_ClearPopups();
        UiTest_QueueConfirm(1);
        ASSERT_EQ(UiTest_Commit(hCALIBP3, c.ctrl), 1);

        EXPECT_EQ(PopupLog(), (std::vector<std::string>{c.question, kCurveSaved})) << c.base;
        EXPECT_EQ(CalibDataValid, 1);
        std::vector<uint16_t> expect(4, 180);
        expect.insert(expect.end(), 77, 182);
        EXPECT_EQ(sensor_->RequestCommands(), expect);
        std::vector<std::vector<uint8_t>> pages = Requests(sensor_, 180);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Word(pages[i], 2), c.base + 0x100 * i);
        std::vector<std::vector<uint8_t>> blocks = Requests(sensor_, 182);
        ASSERT_EQ(blocks.size(), 77u);
        EXPECT_EQ(Word(blocks[76], 2), c.base + 988);
        EXPECT_EQ(Word(blocks[76], 3), 13);
        const uint16_t* area = sensor_->Model().eeprom + c.base;
        EXPECT_EQ(area[0], 0);
        EXPECT_EQ(area[250], 1200);   // entry 1000: GF RAW 100.0 -> 120.0
        EXPECT_EQ(area[499], 2185);   // entry 1996
        EXPECT_EQ(area[500], 2189);   // entry 2000
        EXPECT_EQ(area[1000], 20000); // entry 20000
        EXPECT_EQ(Dimmed(hCALIBP3, c.ctrl), 0);
        int colour = 0;
        GetCtrlAttribute(hCALIBP3, c.ctrl, ATTR_CMD_BUTTON_COLOR, &colour);
        EXPECT_EQ(colour, VAL_LT_GRAY);
    }
}

TEST_F(CalibExchange, SendButtonMessagesWhenNothingOrNotAllIsSent) {
    // declined
    UiTest_QueueConfirm(0);
    ASSERT_EQ(UiTest_Commit(hCALIBP3, CALIBP3_SENDREF1), 1);
    EXPECT_EQ(PopupLog(), (std::vector<std::string>{kSaveRef1, kCurveNotSaved}));
    // invalid table: the calculation's message, then the refusal
    UiTest_ClearPopups();
    SetCell(1, 2, -1.0);
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hCALIBP3, CALIBP3_SENDREF1), 1);
    EXPECT_EQ(PopupLog(), (std::vector<std::string>{kSaveRef1, kAnchorMsg, kCannotSave}));
    EXPECT_TRUE(sensor_->RequestCommands().empty());
    EXPECT_EQ(Dimmed(hCALIBP3, CALIBP3_SENDREF1), 0);
}

// The operator types the cells, as into the table on the panel.
struct TypedCell {
    int row, column;
    double value;
};

TEST_F(CalibExchange, TablesTheCurveCannotBeBuiltFromAreRefusedAndNothingIsSent) {
    struct Case {
        const char* what;
        std::vector<TypedCell> typed;
        bool everyRow; // the same pair typed into all 50 rows
        const char* message;
        Rect selected;
    };
    const Case cases[] = {
        {"row 50 edited below 2000.0", {{50, 1, 1999.9}}, false, kTopMsg, {50, 1, 1, 1}},
        {"every row 0.0, 0.0", {{0, 1, 0.0}, {0, 2, 0.0}}, true, kTopMsg, {50, 1, 1, 1}},
        {"every row 2000.0, 2000.0", {{0, 1, 2000.0}, {0, 2, 2000.0}}, true, kZeroMsg, {1, 1, 1, 1}},
        {"-0.5 at 100.0", {{5, 1, 100.0}, {5, 2, -0.5}}, false, kOtherMsg, {5, 1, 1, 2}},
        {"6553.6 at 1000.0", {{9, 1, 1000.0}, {9, 2, 6553.6}}, false, kOtherMsg, {9, 1, 1, 2}},
        {"nan typed", {{12, 1, 100.0}, {12, 2, kNan}}, false, kOtherMsg, {12, 1, 1, 2}},
        {"inf typed", {{12, 1, 100.0}, {12, 2, kInf}}, false, kOtherMsg, {12, 1, 1, 2}},
        {"-inf typed", {{12, 1, 100.0}, {12, 2, -kInf}}, false, kOtherMsg, {12, 1, 1, 2}},
        {"anchor at 7000.0", {{50, 2, 7000.0}}, false, kOtherMsg, {50, 1, 1, 2}},
    };
    DisplayPanel(hCALIBP2);
    for (const Case& c : cases) {
        SetDefaultTable();
        CalculateBestFit(); // the identity is in BestFitCurve
        ASSERT_EQ(CalibDataValid, 1);
        for (const TypedCell& t : c.typed)
            for (int r = c.everyRow ? 1 : t.row; r <= (c.everyRow ? kCalibRows : t.row); ++r) {
                const bool inRange = t.value >= 0.0 && t.value <= (t.column == 1 ? 2000.0 : 6553.5);
                if (inRange)
                    ASSERT_EQ(UiTest_UserSetCell(hCALIBP2, CALIBP2_TABLE, t.column, r, t.value), 1) << c.what;
                else // as a calibration file brings it: typed, it is refused at once
                    SetTableCellVal(hCALIBP2, CALIBP2_TABLE, MakePoint(t.column, r), t.value);
            }
        SetActiveTableCell(hCALIBP2, CALIBP2_TABLE, MakePoint(2, 30));
        sensor_->ClearTrace();
        UiTest_ClearPopups();
        UiTest_QueueConfirm(1);
        ASSERT_EQ(UiTest_Commit(hCALIBP3, CALIBP3_SENDREF1), 1);

        EXPECT_EQ(PopupLog(), (std::vector<std::string>{kSaveRef1, c.message, kCannotSave})) << c.what;
        EXPECT_TRUE(sensor_->RequestCommands().empty()) << c.what;
        EXPECT_EQ(CalibDataValid, 0) << c.what;
        EXPECT_EQ(BestFitCurve[15000], 15000) << c.what; // nothing rebuilt
        EXPECT_EQ(BestFitCurve[1000], 1000) << c.what;
        Rect s = MakeRect(0, 0, 0, 0);
        GetTableSelection(hCALIBP2, CALIBP2_TABLE, &s);
        EXPECT_EQ(s.top, c.selected.top) << c.what;
        EXPECT_EQ(s.left, c.selected.left) << c.what;
        EXPECT_EQ(s.height, c.selected.height) << c.what;
        EXPECT_EQ(s.width, c.selected.width) << c.what;
        EXPECT_EQ(GetActiveCtrl(hCALIBP2), CALIBP2_TABLE) << c.what;
    }
}

TEST_F(CalibExchange, ATableStoreNeverWrittenIsRefusedWhenSent) {
    SetCtrlVal(hCALIBP2, CALIBP2_SOURCE, 1);
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_READ), 1); // 100 cells of 0.0
    EXPECT_DOUBLE_EQ(Cell(50, 1), 0.0);
    sensor_->ClearTrace();
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hCALIBP3, CALIBP3_SENDREF1), 1);
    EXPECT_EQ(PopupLog(), (std::vector<std::string>{kSaveRef1, kTopMsg, kCannotSave}));
    EXPECT_TRUE(sensor_->RequestCommands().empty());
    EXPECT_EQ(sensor_->Model().eeprom[0x1700 + 1000], kErasedWord);
}

TEST_F(CalibExchange, FailedUploadStopsThereAndSaysTheCurveIsIncomplete) {
    struct Case {
        const char* what;
        int ctrl;
        int answered; // requests the sensor answers before it falls silent
        const char* question;
        const char* incomplete;
        uint16_t base;
        size_t requests;    // sent, the unanswered one included
        int samplesWritten; // of the area, from its base
    };
    const Case cases[] = {
        {"third page request", CALIBP3_SENDREF1, 2, kSaveRef1, kIncomplete1, 0x1700, 3, 0},
        {"first page request", CALIBP3_SENDREF2, 0, kSaveRef2, kIncomplete2, 0x1B00, 1, 0},
        {"seventh block", CALIBP3_SENDREF2, 10, kSaveRef2, kIncomplete2, 0x1B00, 11, 6 * 13},
        {"last block", CALIBP3_SENDREF1, 80, kSaveRef1, kIncomplete1, 0x1700, 81, 76 * 13},
    };
    for (const Case& c : cases) {
        ConnectedSensor(); // the time-out of the case before closed nothing, but be sure
        ResetSensor(sensor_);
        SetDefaultTable();
        LinkOk = 1;
        UiTest_ClearPopups();
        sensor_->Options().answerFirst = sensor_->RequestCount() + c.answered;
        UiTest_QueueConfirm(1);
        ASSERT_EQ(UiTest_Commit(hCALIBP3, c.ctrl), 1) << c.what;

        EXPECT_EQ(PopupLog(), (std::vector<std::string>{c.question, kCurveFailed, c.incomplete})) << c.what;
        std::vector<uint16_t> commands = sensor_->RequestCommands();
        EXPECT_EQ(commands.size(), c.requests) << c.what; // nothing after the failed request
        EXPECT_EQ(LinkOk, 0) << c.what;
        const uint16_t* area = sensor_->Model().eeprom + c.base;
        for (int i = 0; i < c.samplesWritten; ++i)
            ASSERT_EQ(area[i], i < 500 ? 4 * i : 2000 + 36 * (i - 500))
                << c.what << " sample " << i; // identity
        for (int i = c.samplesWritten; i <= 1000; ++i)
            ASSERT_EQ(area[i], kErasedWord) << c.what << " sample " << i;
        EXPECT_EQ(Dimmed(hCALIBP3, c.ctrl), 0) << c.what;
        int colour = 0;
        GetCtrlAttribute(hCALIBP3, c.ctrl, ATTR_CMD_BUTTON_COLOR, &colour);
        EXPECT_EQ(colour, VAL_LT_GRAY) << c.what;
    }
}

TEST_F(CalibExchange, EveryPageRequestIsFollowedByAPauseOfTwoTenthsOfASecond) {
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hCALIBP3, CALIBP3_SENDREF1), 1);
    ASSERT_EQ(PopupLog(), (std::vector<std::string>{kSaveRef1, kCurveSaved}));
    // From the sensor's answer to a page request to the next request the program
    // has paused; the sensor sees the gap in the times of its trace.
    const std::vector<sim::TraceEntry>& trace = sensor_->Trace();
    int pages = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].kind != sim::TraceKind::Answer || trace[i].command != 180) continue;
        ++pages;
        size_t next = i + 1;
        while (next < trace.size() && trace[next].kind != sim::TraceKind::Request)
            ++next;
        ASSERT_LT(next, trace.size());
        EXPECT_GE(trace[next].timeS - trace[i].timeS, 0.2) << "after page " << pages;
    }
    EXPECT_EQ(pages, 4);
}

} // namespace

namespace {

std::string LastEventText() {
    const std::string e = LastEventCount() > 0 ? LastEvent(LastEventCount() - 1) : "";
    return e.substr(e.find(' ') + 1); // without the time stamp
}

// Each upload of calibration data goes into the event log with its target and outcome.
TEST_F(CalibExchange, EachCurveUploadIsLoggedWithItsTargetAndOutcome) {
    struct Case {
        const char* what;
        int ctrl;
        int answered; // requests answered before the sensor falls silent (-1: all)
        bool validTable;
        const char* logged;
    } const cases[] = {
        {"REF1 saved", CALIBP3_SENDREF1, -1, true, "REF1 calibration data sent to EEPROM"},
        {"REF2 saved", CALIBP3_SENDREF2, -1, true, "REF2 calibration data sent to EEPROM"},
        {"REF2 cut off", CALIBP3_SENDREF2, 10, true,
         "REF2 calibration data to EEPROM: failed, the sensor holds an incomplete curve"},
        {"REF1 without a curve", CALIBP3_SENDREF1, -1, false,
         "REF1 calibration data not sent: the table gives no curve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectedSensor();
        ResetSensor(sensor_);
        SetDefaultTable();
        if (!c.validTable) SetCell(1, 2, -1.0);
        LinkOk = 1;
        sensor_->Options().answerFirst = c.answered < 0 ? -1 : sensor_->RequestCount() + c.answered;
        UiTest_ClearPopups();
        UiTest_QueueConfirm(1);
        ASSERT_EQ(UiTest_Commit(hCALIBP3, c.ctrl), 1);
        EXPECT_EQ(LastEventText(), c.logged);
        sensor_->Options().answerFirst = -1;
    }
}

} // namespace
