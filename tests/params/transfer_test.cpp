// SPDX-License-Identifier: GPL-3.0-or-later
// SEND and GET against the simulated sensor: what goes over the wire, what the
// sensor keeps, what the panels show, and how a silent sensor ends a transfer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app_fixture.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "panel_helpers.h"
#include "params/params.h"
#include "params/transfer.h"
#include "params_fixture.h"
#include "shell/panelrules.h"
#include "shell/paramview.h"
#include "sim_sensor.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

std::string StatusText(int panel, int ctrl) {
    char text[256] = "";
    GetCtrlVal(panel, ctrl, text);
    return text;
}

class Transfer : public ::testing::Test {
  protected:
    void SetUp() override {
        sensor_ = StartAtFactoryState();
        ASSERT_NE(sensor_, nullptr);
        SetCtrlVal(hDATAP, DATAP_STATUS, "");
        SetCtrlVal(hINTERFACEP, INTERFACEP_STATUS, "");
    }
    void TearDown() override {
        EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
        TransferTarget = TargetRam;
    }
    // A recognisable set on the panels: GF evaluation, a few teach values.
    static void FillPanels() {
        SetCtrlVal(hPARAP, PARAP_EVALMODE, 1);
        SetCtrlVal(hPARAP, PARAP_POWER, 640);
        SetCtrlVal(hPARAP, PARAP_MAXVEC, 9);
        for (int r = 0; r < 31; ++r)
            for (int c = 0; c < 4; ++c)
                SetTableCellVal(hTTP, TTP_TABLE, MakePoint(c + 1, r + 1), r + 0.1 * c);
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 4), 87.35);
        ApplyEvalModeView();
        UiTest_ClearPopups();
    }
    void ExpectTimeoutShown() {
        EXPECT_EQ(StatusText(hDATAP, DATAP_STATUS), "TIMEOUT");
        EXPECT_EQ(StatusText(hINTERFACEP, INTERFACEP_STATUS), "TIMEOUT");
        EXPECT_EQ(LinkOk, 0);
        EXPECT_EQ(RunFlag, 0);
        int shown = 0;
        GetPanelAttribute(hINTERFACEP, ATTR_VISIBLE, &shown);
        EXPECT_EQ(shown, 1); // the connection panel comes up
    }
    sim::SimSensor* sensor_ = nullptr;
};

TEST_F(Transfer, SendToRamWritesParametersThenEveryRow) {
    FillPanels();
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);

    EXPECT_EQ(Commands(sensor_), TransferCommands({1}, 2, 31, {}));
    std::vector<uint16_t> rows = RowsRequested(sensor_, 2);
    for (int r = 0; r < 31; ++r)
        EXPECT_EQ(rows[r], r);
    const sim::SimModel& m = sensor_->Model();
    EXPECT_EQ(m.ramParams[PW_POWER], 640);
    EXPECT_EQ(m.ramParams[PW_EVALMODE], 1);
    EXPECT_EQ(m.ramTeach[3][0], 873); // 87.35 in tenths
    EXPECT_EQ(m.ramTeach[30][3], 303);
    EXPECT_NE(m.eepromParams[PW_POWER], 640);
    EXPECT_EQ(LinkOk, 1);
    EXPECT_EQ(Dimmed(hMAINP, MAINP_SEND), 0); // busy state over
}

TEST_F(Transfer, SendToEepromAddsTheStoreCommandAndItsWait) {
    FillPanels();
    double start = Timer();
    SendParameters();
    const double ramSeconds = Timer() - start;

    sensor_->ClearTrace();
    TransferTarget = TargetEeprom;
    start = Timer();
    SendParameters();
    const double eepromSeconds = Timer() - start;

    EXPECT_EQ(Commands(sensor_), TransferCommands({1}, 2, 31, {6}));
    EXPECT_EQ(sensor_->Model().eepromParams[PW_POWER], 640);
    EXPECT_EQ(sensor_->Model().eepromTeach[3][0], 873);
    EXPECT_GE(eepromSeconds, 0.5) << ramSeconds << " s for RAM";
    // The wait follows the store: the next request reaches the sensor half a
    // second after it at the earliest. Timed by the sensor, so a loaded
    // machine only lengthens it.
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    double storeS = -1.0, nextS = -1.0;
    for (const sim::TraceEntry& e : sensor_->Trace()) {
        if (e.kind != sim::TraceKind::Request) continue;
        if (e.command == 6) storeS = e.timeS;
        if (e.command == kCmdReadData && storeS >= 0.0) nextS = e.timeS;
    }
    ASSERT_GE(storeS, 0.0);
    ASSERT_GE(nextS, 0.0);
    EXPECT_GE(nextS - storeS, 0.5);
}

TEST_F(Transfer, SilentSensorAtRowTwelveEndsTheSend) {
    FillPanels();
    TransferTarget = TargetEeprom;
    const PanelSnapshot before = TakePanelSnapshot();
    sensor_->Options().answerFirst = sensor_->RequestCount() + 1 + 12; // command 1 and rows 0 to 11
    SendParameters();

    EXPECT_EQ(Commands(sensor_), TransferCommands({1}, 2, 13, {})); // row 12 asked, nothing after it
    ExpectTimeoutShown();
    EXPECT_TRUE(SameSnapshot(TakePanelSnapshot(), before));
    // The operator learns what the sensor now holds.
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
    EXPECT_EQ(
        UiTest_Popups()[0].text,
        " SEND stopped at row 13 of the teach table. \n The sensor holds the new parameter words and rows 1 "
        "to 12 of the teach table. Row 13 was not confirmed (no echo came): it may hold the new row or the "
        "old one. Rows 14 to 31 are unchanged. The EEPROM was not written. Send again. ");
    UiTest_ClearPopups();
    EXPECT_EQ(sensor_->Model().ramParams[PW_POWER], 640) << "the new parameter words are in the sensor";
}

// What a stopped SEND left in the sensor, for every place it can stop: the
// parameter words, the first rows, the last rows and the EEPROM store.
TEST(StoppedSend, EachStopPointSaysWhatTheSensorHolds) {
    struct Case {
        int32_t confirmed; // rows acknowledged (-1: not the parameter words)
        uint16_t echoWrong;
        uint16_t target;
        const char* text;
    };
    const Case cases[] = {
        {kSendNothingConfirmed, 1, TargetRam,
         "The parameter words were not confirmed (the echo was wrong): the sensor may hold the new ones or "
         "its old ones. Its teach table is unchanged. Send again."},
        {kSendNothingConfirmed, 0, TargetEeprom,
         "The parameter words were not confirmed (no echo came): the sensor may hold the new ones or its old "
         "ones. Its teach table is unchanged. The EEPROM was not written. Send again."},
        {0, 0, TargetRam,
         "The sensor holds the new parameter words. Row 1 was not confirmed (no echo came): it may hold the "
         "new row or the old one. Rows 2 to 31 are unchanged. Send again."},
        {1, 1, TargetEeprom,
         "The sensor holds the new parameter words and row 1 of the teach table. Row 2 was not confirmed "
         "(the "
         "echo was wrong): it may hold the new row or the old one. Rows 3 to 31 are unchanged. The EEPROM "
         "was "
         "not written. Send again."},
        {29, 0, TargetRam,
         "The sensor holds the new parameter words and rows 1 to 29 of the teach table. Row 30 was not "
         "confirmed (no echo came): it may hold the new row or the old one. Row 31 is unchanged. Send "
         "again."},
        {30, 0, TargetEeprom,
         "The sensor holds the new parameter words and rows 1 to 30 of the teach table. Row 31 was not "
         "confirmed (no echo came): it may hold the new row or the old one. The EEPROM was not written. Send "
         "again."},
        {31, 0, TargetEeprom,
         "The sensor holds the new parameter words and the whole teach table in RAM. The EEPROM store was "
         "not "
         "confirmed (no echo came): the EEPROM may hold the new set or the old one. Send again."},
        {31, 1, TargetEeprom,
         "The sensor holds the new parameter words and the whole teach table in RAM. The EEPROM store was "
         "not "
         "confirmed (the echo was wrong): the EEPROM may hold the new set or the old one. Send again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "confirmed " << c.confirmed << ", target " << c.target);
        SendConfirmed = c.confirmed;
        SendEchoWrong = c.echoWrong;
        TransferTarget = c.target;
        char text[512] = ""; // as large as the callers' buffers
        DescribeStoppedSend(text, sizeof text);
        EXPECT_EQ(std::string(text), c.text);
    }
    SendConfirmed = kSendNothingConfirmed;
    SendEchoWrong = 0;
    TransferTarget = TargetRam;
}

TEST_F(Transfer, GetReadsRamOrLoadsEepromFirst) {
    sim::SimModel& m = sensor_->Model();
    m.ramParams[PW_POWER] = 321;
    m.ramParams[PW_EVALMODE] = 0;
    m.ramTeach[5][2] = 612;
    m.eepromParams[PW_POWER] = 777;
    m.eepromParams[PW_EVALMODE] = 1;
    m.eepromParams[PW_MAXVEC] = 4;
    m.eepromTeach[5][2] = 873;

    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    EXPECT_EQ(Commands(sensor_), TransferCommands({3}, 4, 31, {}));
    EXPECT_EQ(Field(hPARAP, PARAP_POWER), 321);
    double cell = 0;
    GetTableCellVal(hTTP, TTP_TABLE, MakePoint(3, 6), &cell);
    EXPECT_DOUBLE_EQ(cell, 612.0);
    EXPECT_EQ(RowsRequested(sensor_, 4).back(), 30);

    sensor_->ClearTrace();
    TransferTarget = TargetEeprom;
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    EXPECT_EQ(Commands(sensor_), TransferCommands({8, 3}, 4, 31, {}));
    EXPECT_EQ(Field(hPARAP, PARAP_POWER), 777);
    EXPECT_EQ(Field(hPARAP, PARAP_EVALMODE), 1);
    GetTableCellVal(hTTP, TTP_TABLE, MakePoint(3, 6), &cell);
    EXPECT_DOUBLE_EQ(cell, 87.3); // rows decoded with the EVALMODE just read
    EXPECT_EQ(Field(hDATAP, DATAP_SOURCE), 2);
    EXPECT_EQ(RowLabelColour(4), VAL_DK_GREEN);
    EXPECT_EQ(RowLabelColour(5), VAL_RED);

    // The GET that ends a connect reads RAM even while FILE is selected.
    sensor_->ClearTrace();
    TransferTarget = TargetFile;
    GetParameters();
    EXPECT_EQ(Commands(sensor_).front(), 3);
}

TEST_F(Transfer, SilentSensorAtTheParameterReadKeepsThePanels) {
    FillPanels();
    const PanelSnapshot before = TakePanelSnapshot();
    sensor_->Options().silent = true;
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);

    EXPECT_EQ(Commands(sensor_), std::vector<uint16_t>{3});
    ExpectTimeoutShown();
    EXPECT_TRUE(SameSnapshot(TakePanelSnapshot(), before));
}

// Word 2 of every answer is off by one: the parameter answer brings POWER 601,
// the answer to row 1 names row 2. The GET stops there and keeps everything.
TEST_F(Transfer, RowAnswerForAnotherRowStopsTheGetAndKeepsThePanels) {
    FillPanels();
    const PanelSnapshot before = TakePanelSnapshot();
    uint16_t setBefore[ParamWords];
    std::memcpy(setBefore, ParameterSet, sizeof setBefore);
    double tableBefore[TeachRows][TeachColumns];
    std::memcpy(tableBefore, TeachTable, sizeof tableBefore);
    sensor_->Options().wrongEchoWord = 2;
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);

    EXPECT_EQ(Commands(sensor_), (std::vector<uint16_t>{3, 4})) << "nothing asked after the wrong row";
    EXPECT_TRUE(SameSnapshot(TakePanelSnapshot(), before));
    EXPECT_EQ(std::memcmp(setBefore, ParameterSet, sizeof setBefore), 0) << "the models are kept too";
    EXPECT_EQ(std::memcmp(tableBefore, TeachTable, sizeof tableBefore), 0);
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
    EXPECT_EQ(UiTest_Popups()[0].text,
              " GET stopped: the sensor answered the read of row 1 of the teach table \n"
              " with row 2. \n The panels were not changed. ");
    UiTest_ClearPopups();
    EXPECT_EQ(StatusText(hMAINP, MAINP_STATUSLINE)
                  .rfind("GET from RAM: wrong answer to row 1 of the teach table", 0),
              0u);
    EXPECT_NE(StatusText(hDATAP, DATAP_STATUS), "TIMEOUT");
}

TEST_F(Transfer, GetRebuildsTheTriggerListBeforeShowingValues) {
    sim::SimModel& m = sensor_->Model();
    struct {
        const char* name;
        int panelExternTeach, panelTrigger;
        uint16_t externTeach, trigger, maxVec;
        int items;
    } const cases[] = {
        // EXT3 arrives while the panel's list holds CONT and SELF only.
        {"EXT3 with external teach off", 1, TRIGGER_SELF, 0, TRIGGER_EXT3, 40, 7},
        // SELF arrives with external teach on while the panel shows EXT2.
        {"SELF with external teach on", 0, TRIGGER_EXT2, 1, TRIGGER_SELF, 3, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        SetCtrlVal(hPARAP, PARAP_EXTERNTEACH, k.panelExternTeach);
        ApplyExternTeachView();
        SetCtrlVal(hPARAP, PARAP_TRIGGER, k.panelTrigger);
        m.ramParams[PW_EXTTEACH] = k.externTeach;
        m.ramParams[PW_TRIGGER] = k.trigger;
        m.ramParams[PW_MAXVEC] = k.maxVec;
        m.ramParams[PW_OUTMODE] = kOutmodeBinary;
        GetParameters();
        EXPECT_EQ(Field(hPARAP, PARAP_TRIGGER), k.trigger);
        EXPECT_EQ(Field(hPARAP, PARAP_EXTERNTEACH), k.externTeach);
        EXPECT_EQ(TriggerItems(), k.items);
        EXPECT_EQ(Field(hPARAP, PARAP_MAXVEC), k.maxVec > 31 ? 31 : k.maxVec);
    }
}

TEST_F(Transfer, ParameterWordsAloneLeaveTheTeachWords) {
    for (int w = 16; w < 140; ++w)
        ParameterBlock[w] = 4321;
    ReadParameterPanels();
    ParameterSet[PW_POWER] = 555;
    SendParameterWords();
    AwaitAcknowledge(18);
    EXPECT_EQ(LinkOk, 1);
    EXPECT_EQ(Commands(sensor_), std::vector<uint16_t>{1});
    EXPECT_EQ(sensor_->Model().ramParams[PW_POWER], 555);
    for (int w = 16; w < 140; ++w)
        ASSERT_EQ(ParameterBlock[w], 4321) << w;
}

} // namespace
