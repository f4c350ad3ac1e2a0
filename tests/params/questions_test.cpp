// Nothing the operator did is thrown away without a question: fields edited and
// not sent before a connect or the end of the program, the marks of such fields
// around parameter files.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "panel_helpers.h"
#include "params/params.h"
#include "params/transfer.h"
#include "params_fixture.h"
#include "shell/callbacks.h"
#include "shell/navigation.h"
#include "shell/paramview.h"
#include "shell/statusline.h"
#include "sim_sensor.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

std::vector<int> MarkedWords() {
    std::vector<int> words;
    for (int w = 0; w < ParamWords; ++w)
        if (ParameterFieldMarked(w)) words.push_back(w);
    return words;
}

std::vector<PopupRecord> Confirms() {
    std::vector<PopupRecord> out;
    for (const PopupRecord& p : UiTest_Popups())
        if (p.kind == "confirm") out.push_back(p);
    return out;
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

class Questions : public ::testing::Test {
  protected:
    void SetUp() override {
        sensor_ = StartAtFactoryState();
        ASSERT_NE(sensor_, nullptr);
        ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1); // the panels hold what the sensor holds
        ASSERT_TRUE(MarkedWords().empty());
        UiTest_ClearPopups();
        sensor_->ClearTrace();
    }
    void TearDown() override {
        TransferTarget = TargetRam;
        EndFlag = 0;
        // the panels as the sensor holds them, for the next test
        ResetSensor(sensor_);
        if (TcpConnected != 1) ConnectLinkTo(*sensor_);
        LinkOk = 1;
        UiTest_ClearPopups();
    }
    // The connection panel set to the simulated sensor over TCP.
    void ChooseSensor() {
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, 1);
        SetCtrlVal(hINTERFACEP, INTERFACEP_SERVER, "127.0.0.1");
        SetCtrlVal(hINTERFACEP, INTERFACEP_PORT, std::to_string(sensor_->TcpPort()).c_str());
    }
    int Requests(uint16_t command) {
        int n = 0;
        for (uint16_t c : Commands(sensor_))
            n += c == command ? 1 : 0;
        return n;
    }
    sim::SimSensor* sensor_ = nullptr;
};

} // namespace

// TRY TO CONNECT reads the sensor's RAM into the panels: with fields edited and
// not sent it asks first, naming them. Yes replaces them; No connects and keeps
// them, still marked.
TEST_F(Questions, TryToConnectAsksBeforeReplacingEditedFields) {
    const int hold = Field(hPARAP, PARAP_HOLD);
    const int intlim = Field(hPARAP, PARAP_INTLIM);
    struct Case {
        const char* what;
        int answer;
        int holdShown;
        std::vector<int> marked;
    } const cases[] = {
        {"No: keep the edited fields", 0, hold + 5, {PW_HOLD, PW_INTLIM}},
        {"Yes: replace them", 1, hold, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, hold + 5), 1);
        ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_INTLIM, intlim + 10), 1);
        ASSERT_EQ(MarkedWords(), (std::vector<int>{PW_HOLD, PW_INTLIM}));
        ChooseSensor();
        UiTest_ClearPopups();
        sensor_->ClearTrace();
        UiTest_QueueConfirm(c.answer);
        ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);

        const std::vector<PopupRecord> asked = Confirms();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, "CONFIRM!");
        EXPECT_TRUE(Contains(asked[0].text, "HOLD, INTLIM")) << asked[0].text;
        EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
        EXPECT_EQ(Requests(kCmdIdentify), 1) << "connected either way";
        EXPECT_EQ(LinkOk, 1);
        EXPECT_EQ(Requests(kCmdReadParameters), c.answer ? 1 : 0);
        EXPECT_EQ(Field(hPARAP, PARAP_HOLD), c.holdShown);
        EXPECT_EQ(MarkedWords(), c.marked);
    }
    // nothing edited: no question
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);
    EXPECT_TRUE(Confirms().empty());
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

// Closing the main window ends the program: with fields edited and not sent, or
// while an operation runs, the operator is asked first; No leaves the window and
// the operation as they are.
TEST_F(Questions, ClosingTheMainWindowAsksWhenWorkWouldBeLost) {
    // nothing to lose: no question
    ASSERT_EQ(UiTest_PanelEvent(hMAINP, EVENT_CLOSE), 1);
    EXPECT_TRUE(Confirms().empty());
    EXPECT_EQ(EndFlag, 1);
    EXPECT_EQ(RunUserInterface(), 0) << "asked to end: returns at once";
    EndFlag = 0;

    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, Field(hPARAP, PARAP_HOLD) + 5), 1);
    UiTest_ClearPopups();
    UiTest_QueueConfirm(0);
    ASSERT_EQ(UiTest_PanelEvent(hMAINP, EVENT_CLOSE), 1);
    ASSERT_EQ(Confirms().size(), 1u);
    EXPECT_EQ(Confirms()[0].title, "CONFIRM!");
    EXPECT_TRUE(Contains(Confirms()[0].text, "HOLD")) << Confirms()[0].text;
    EXPECT_EQ(EndFlag, 0) << "No: the program goes on";
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_PanelEvent(hMAINP, EVENT_CLOSE), 1);
    EXPECT_EQ(EndFlag, 1);
    EXPECT_EQ(RunUserInterface(), 0) << "asked to end: returns at once";
    EndFlag = 0;
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1); // sent: nothing left to lose
    ASSERT_TRUE(MarkedWords().empty());

    // during GO: the close comes while the loop runs; No lets it run on
    UiTest_ClearPopups();
    UiTest_QueueConfirm(0);
    int asked = -1, goOn = 0;
    QTimer poll; // the close, nested in GO's event processing
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (Requests(kCmdReadData) < 2) return;
        poll.stop();
        UiTest_PanelEvent(hMAINP, EVENT_CLOSE);
        asked = static_cast<int>(Confirms().size());
        goOn = RunFlag == 1 && EndFlag == 0;
        UiTest_Commit(hMAINP, MAINP_STOP);
    });
    poll.start();
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GO), 1); // returns when the loop has ended
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(goOn, 1) << "No: GO goes on";
    EXPECT_TRUE(Contains(Confirms().at(0).text, "An operation is still running")) << Confirms().at(0).text;
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

// The marks say where the panels differ from what the sensor holds: saving a
// parameter file leaves them; loading one marks every field that now differs.
TEST_F(Questions, ParameterFilesLeaveTheMarksSayingWhatTheSensorHolds) {
    const std::string file = ScratchFile("marks.ini");
    const int hold = Field(hPARAP, PARAP_HOLD);
    const int intlim = Field(hPARAP, PARAP_INTLIM);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, hold + 5), 1);
    TransferTarget = TargetFile;
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, file.c_str());
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    EXPECT_EQ(MarkedWords(), std::vector<int>{PW_HOLD}) << "saved, not sent";

    // the sensor's values back on the panel, then the file loaded: HOLD differs again
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, hold), 1);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_INTLIM, intlim + 10), 1);
    ASSERT_EQ(MarkedWords(), std::vector<int>{PW_INTLIM});
    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, file.c_str());
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    EXPECT_EQ(Field(hPARAP, PARAP_HOLD), hold + 5);
    EXPECT_EQ(Field(hPARAP, PARAP_INTLIM), intlim) << "the file's INTLIM is the sensor's";
    EXPECT_EQ(MarkedWords(), std::vector<int>{PW_HOLD});
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}
