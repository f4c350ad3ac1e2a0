// What the operator sees is what the sensor gets: a value typed and sent with
// the shortcut, received words the panel cannot show, a GET whose answers are
// all foreign, and the read at the end of a connect.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QTest>

#include <cstring>
#include <string>

#include "app_fixture.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "panel_helpers.h"
#include "params/paramfile.h"
#include "params/params.h"
#include "params/transfer.h"
#include "sensor_link.h"
#include "shell/navigation.h"
#include "shell/paths.h"
#include "sim_sensor.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

const int kParamCtrls[ParamWords] = {
    PARAP_POWER,  PARAP_PMODE,   PARAP_AVERAGE,      PARAP_EVALMODE,    PARAP_HOLD,        PARAP_INTLIM,
    PARAP_MAXVEC, PARAP_OUTMODE, PARAP_TRIGGER,      PARAP_EXTERNTEACH, PARAP_ANALOGBEGIN, PARAP_ANALOGEND,
    PARAP_BIAS,   PARAP_STTRSH,  PARAP_PROFILEBEGIN, PARAP_PROFILEEND,
};

class OperatorView : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ResetParameterPanels());
        sensor_ = ConnectedSensor();
        ASSERT_NE(sensor_, nullptr);
        ResetSensor(sensor_);
        TransferTarget = TargetRam;
    }
    void TearDown() override { TransferTarget = TargetRam; }

    // The words a sensor or a file brings that no control can show as they are.
    static void PutUnshowableWords(uint16_t* words) {
        words[PW_PMODE] = 2;
        words[PW_OUTMODE] = 5;
        words[PW_TRIGGER] = 9;
        words[PW_BIAS] = 7;
        words[PW_EVALMODE] = 2;
        words[PW_AVERAGE] = 3;
        words[PW_HOLD] = 20000;
        words[PW_INTLIM] = 5000;
        words[PW_PROFILE_END] = 150;
    }
    // One "ATTENTION!" naming every such word with what came and what is shown,
    // and SEND then writes what the panel shows.
    void ExpectReportedAndSentAsShown() {
        std::vector<PopupRecord> popups; // the file dialog of a load is recorded too
        for (const PopupRecord& p : UiTest_Popups())
            if (p.kind == "message") popups.push_back(p);
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0].title, "ATTENTION!");
        const std::string& text = popups[0].text;
        const char* lines[] = {
            "PMODE: received 2, the panel shows STAT",        "OUTMODE: received 5, the panel shows BINARY",
            "TRIGGER: received 9, the panel shows CONT",      "BIAS: received 7, the panel shows FCAL",
            "EVALMODE: received 2, the panel shows",          "AVERAGE: received 3, the panel shows 64",
            "HOLD: received 20000, the panel shows 10000",    "INTLIM: received 5000, the panel shows 4095",
            "PROFILE END: received 150, the panel shows 100",
        };
        for (const char* l : lines)
            EXPECT_NE(text.find(l), std::string::npos) << l << "\n in: " << text;
        EXPECT_EQ(text.find("POWER:"), std::string::npos) << text;

        UiTest_ClearPopups();
        sensor_->ClearTrace();
        TransferTarget = TargetRam;
        ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
        ASSERT_EQ(LinkOk, 1);
        const sim::SimModel& m = sensor_->Model();
        for (int w = 0; w < ParamWords; ++w)
            EXPECT_EQ(m.ramParams[w], Field(hPARAP, kParamCtrls[w])) << "word " << w;
        EXPECT_EQ(m.ramParams[PW_HOLD], 10000);
        EXPECT_EQ(m.ramParams[PW_PROFILE_END], 100);
    }
    sim::SimSensor* sensor_ = nullptr;
};

TEST_F(OperatorView, UnshowableWordsFromTheSensorAreReported) {
    PutUnshowableWords(sensor_->Model().ramParams);
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    ExpectReportedAndSentAsShown();
}

TEST_F(OperatorView, UnshowableWordsFromAParameterFileAreReported) {
    // a good file made by the program itself, then nine words changed in it
    const std::string path = ScratchFile("odd.par");
    ReadParameterPanels();
    PackParameterBlock();
    PutUnshowableWords(ParameterBlock);
    ASSERT_EQ(WriteParameterFile(path.c_str()), 0);
    UiTest_ClearPopups();
    TransferTarget = TargetFile;
    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, path.c_str());
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    ExpectReportedAndSentAsShown();
}

TEST_F(OperatorView, WordsThePanelShowsAsTheyAreAreNotReported) {
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    EXPECT_EQ(UiTest_Popups().size(), 0u);
}

// Every answer carries a wrong code: nothing was read, the panels stay.
TEST_F(OperatorView, GetWithoutAParameterAnswerSaysSoAndKeepsThePanels) {
    SetCtrlVal(hPARAP, PARAP_HOLD, 1234);
    SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 3), 55.5);
    const PanelSnapshot before = TakePanelSnapshot();
    sensor_->Options().wrongEchoWord = 1; // the code word
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);

    EXPECT_EQ(Commands(sensor_), TransferCommands({3}, 4, 31, {}));
    EXPECT_EQ(MessagesShown("ATTENTION!", " No parameters were received: \n the sensor's answers were not "
                                          "parameter answers. \n The panels were not changed."),
              1);
    EXPECT_TRUE(SameSnapshot(TakePanelSnapshot(), before));
    EXPECT_EQ(Field(hPARAP, PARAP_HOLD), 1234);
}

// ST TRSH typed and F9 pressed at once: the typed value is what is sent.
TEST_F(OperatorView, TypedValueIsSentByTheShortcut) {
    ShowChildPanel(2, 0);
    DisplayPanel(hMAINP);
    SetCtrlAttribute(hPARAP, PARAP_STTRSH, ATTR_DIMMED, 0);
    SetCtrlVal(hPARAP, PARAP_STTRSH, 200);
    QWidget* win = UiTest_PanelWidget(hMAINP);
    win->activateWindow();
    QApplication::setActiveWindow(win);
    auto* field = qobject_cast<QAbstractSpinBox*>(UiTest_Widget(hPARAP, PARAP_STTRSH));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "555");
    sensor_->ClearTrace();
    QTest::keyClick(win, Qt::Key_F9);
    QTest::qWait(150); // a shortcut releases its button after a short delay
    for (int i = 0; i < 200 && Commands(sensor_).size() < 32u; ++i)
        QTest::qWait(10);

    EXPECT_EQ(Commands(sensor_), TransferCommands({1}, 2, 31, {}));
    EXPECT_EQ(sensor_->Model().ramParams[PW_STTRSH], 555);
    EXPECT_EQ(Field(hPARAP, PARAP_STTRSH), 555);
}

// The read that ends a connect takes the sensor's RAM even with EEPROM selected:
// loading the EEPROM copy would throw away what was sent and not stored.
TEST_F(OperatorView, ReadAtConnectReadsRamWhateverTheTarget) {
    sensor_->Model().ramParams[PW_HOLD] = 321;
    sensor_->Model().eepromParams[PW_HOLD] = 777;
    TransferTarget = TargetEeprom;
    sensor_->ClearTrace();
    IdentifySensor();

    std::vector<uint16_t> expect = {50, 7};
    std::vector<uint16_t> reads = TransferCommands({3}, 4, 31, {});
    expect.insert(expect.end(), reads.begin(), reads.end());
    EXPECT_EQ(Commands(sensor_), expect);
    EXPECT_EQ(Field(hPARAP, PARAP_HOLD), 321);
    EXPECT_EQ(sensor_->Model().ramParams[PW_HOLD], 321);
    EXPECT_EQ(TransferTarget, TargetEeprom);
}

} // namespace
