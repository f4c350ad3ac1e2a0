// SPDX-License-Identifier: GPL-3.0-or-later
// The power search on a reference and the switch to the calibration against
// another system, against the simulated sensor. A full run waits at least
// 10.5 s, so only the success and the window failure run it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTimer>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app_fixture.h"
#include "calib/bestfit.h"
#include "calib/calib_exchange.h"
#include "calib/calib_state.h"
#include "calib/power_search.h"
#include "calib_fixture.h"
#include "link/com232.h"
#include "live/dataframe.h"
#include "params/params.h"
#include "shell/eventlog.h"
#include "shell/navigation.h"
#include "sim_sensor.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

const char kStart[] = "START CALIBRATION!| Make sure that the sensor shines \n on the target with the right "
                      "reference! ";
const char kSuccess[] =
    "ATTENTION!| Calibration successful! \n Calibration factors were sent to the EEPROM of the "
    "sensor. \n Press CALIBRATE TO OTHER SYSTEM to calibrate sensor to an other system.";
const char kNoPower[] =
    "ATTENTION!| Calibration can not be done. \n No proper power value can be find. \n Make "
    "sure that sensor shines on the right reference \n Make sure that the optical glasses are "
    "clean.";
const char kWasOk[] = "CONFIRM!|Was CALIBRATION OK?";

constexpr uint16_t kTwoRef = 6;

// Request words of command 1 (the default layout: parameter word w is request word w+2).
struct ParamWrite {
    uint16_t power, pmode, average, evalMode, trigger;
    bool operator==(const ParamWrite&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ParamWrite& p) {
    return os << "{" << p.power << "," << p.pmode << "," << p.average << "," << p.evalMode << "," << p.trigger
              << "}";
}

std::vector<ParamWrite> ParameterWrites(const sim::SimSensor* sensor) {
    std::vector<ParamWrite> out;
    for (const std::vector<uint8_t>& r : Requests(sensor, 1))
        out.push_back({Word(r, 2 + PW_POWER), Word(r, 2 + PW_PMODE), Word(r, 2 + PW_AVERAGE),
                       Word(r, 2 + PW_EVALMODE), Word(r, 2 + PW_TRIGGER)});
    return out;
}

// TRIGGER "2 REF" is offered only in some panel states; make sure the ring has it.
void OfferTwoRef() {
    int index = -1;
    if (GetIndexFromValue(hPARAP, PARAP_TRIGGER, &index, kTwoRef) < 0 || index < 0)
        InsertListItem(hPARAP, PARAP_TRIGGER, -1, "2 REF", kTwoRef);
}

int PanelInt(int panel, int ctrl) {
    int v = -1;
    GetCtrlVal(panel, ctrl, &v);
    return v;
}

int Visible(int panel) {
    int v = -1;
    GetPanelAttribute(panel, ATTR_VISIBLE, &v);
    return v;
}

// What the operator had before pressing CALIBRATE: DYN, AVERAGE 8, GF, SELF; then CALIBRATE.
void PressCalibrate() {
    OfferTwoRef();
    SetCtrlVal(hPARAP, PARAP_POWER, 300);
    SetCtrlVal(hPARAP, PARAP_PMODE, 1);
    SetCtrlVal(hPARAP, PARAP_AVERAGE, 8);
    SetCtrlVal(hPARAP, PARAP_EVALMODE, 1);
    SetCtrlVal(hPARAP, PARAP_TRIGGER, 1);
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_CALIBRATE), 1);
}

bool WaitCursorShown() {
    const QCursor* c = QApplication::overrideCursor();
    return c != nullptr && c->shape() == Qt::WaitCursor;
}

// What CALIBP1 shows of a running search.
struct Progress {
    std::string step;
    double left;
    bool waitCursor;
};

Progress ShownProgress() {
    char step[64] = "";
    GetCtrlVal(hCALIBP1, CALIBP1_PASS, step);
    double left = -1.0;
    GetCtrlVal(hCALIBP1, CALIBP1_TIMELEFT, &left);
    return {step, left, WaitCursorShown()};
}

class PowerSearch : public CalibSensor {
  protected:
    void SetUp() override {
        CalibSensor::SetUp();
        PressCalibrate();
        sensor_->ClearTrace();
    }
};

TEST_F(PowerSearch, CalibrateSavesTheWordsAndShowsTheCalibrationPanel) {
    EXPECT_EQ(SavedCalibParams.pmode, 1);
    EXPECT_EQ(SavedCalibParams.average, 8);
    EXPECT_EQ(SavedCalibParams.evalMode, 1);
    EXPECT_EQ(SavedCalibParams.trigger, 1);
    EXPECT_EQ(Visible(hCALIBP1), 1);
    EXPECT_EQ(Visible(hPARAP), 0);
    EXPECT_TRUE(sensor_->RequestCommands().empty());
}

// CALIBRATE pressed again inside the calibration (during a search, or with the
// other system's words on the panels) keeps the words saved on entering; they
// are taken again only after the operator has left the calibration panels.
TEST_F(PowerSearch, CalibrateAgainKeepsTheSavedWordsUntilTheCalibrationIsLeft) {
    // the panels as a search or the other system leaves them: STAT or DYN, 4096, GF, CONT
    const uint16_t shown[][4] = {{0, 4096, 1, 0}, {1, 4096, 1, 0}};
    for (const auto& w : shown) {
        SetCtrlVal(hPARAP, PARAP_PMODE, w[0]);
        SetCtrlVal(hPARAP, PARAP_AVERAGE, w[1]);
        SetCtrlVal(hPARAP, PARAP_EVALMODE, w[2]);
        SetCtrlVal(hPARAP, PARAP_TRIGGER, w[3]);
        ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_CALIBRATE), 1);
        EXPECT_EQ(SavedCalibParams.pmode, 1);
        EXPECT_EQ(SavedCalibParams.average, 8);
        EXPECT_EQ(SavedCalibParams.evalMode, 1);
        EXPECT_EQ(SavedCalibParams.trigger, 1);
        EXPECT_EQ(Visible(hCALIBP1), 1);
    }
    // Left, then entered again: what the panels show now is saved.
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_PARA), 1);
    SetCtrlVal(hPARAP, PARAP_PMODE, 0);
    SetCtrlVal(hPARAP, PARAP_AVERAGE, 16);
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_CALIBRATE), 1);
    EXPECT_EQ(SavedCalibParams.pmode, 0);
    EXPECT_EQ(SavedCalibParams.average, 16);
}

TEST_F(PowerSearch, FindsThePowerAndStoresTheFactorsOfReference2) {
    SetCtrlAttribute(hCALIBP1, CALIBP1_REF2, ATTR_VISIBLE, 1);
    // What the operator sees while the search runs, every 20 ms.
    std::vector<Progress> seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] { seen.push_back(ShownProgress()); });
    poll.start();
    UiTest_QueueConfirm(1);
    const double start = Timer();
    ASSERT_EQ(UiTest_Commit(hCALIBP1, CALIBP1_REF2), 1);
    const double seconds = Timer() - start;
    poll.stop();

    // The passes 1 to 10, then the final measurement, with the time left counting down
    // from the 10.5 s of settling, and the wait cursor all the while.
    std::vector<std::string> steps;
    double lastLeft = 11.0;
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.front().left, 10.0);
    for (const Progress& p : seen) {
        EXPECT_TRUE(p.waitCursor) << p.step << " " << p.left;
        EXPECT_LE(p.left, lastLeft + 1e-9) << p.step;
        lastLeft = p.left;
        if (steps.empty() || steps.back() != p.step) steps.push_back(p.step);
    }
    EXPECT_EQ(steps,
              (std::vector<std::string>{"1 OF 10", "2 OF 10", "3 OF 10", "4 OF 10", "5 OF 10", "6 OF 10",
                                        "7 OF 10", "8 OF 10", "9 OF 10", "10 OF 10", "FINAL MEASUREMENT"}));
    EXPECT_LE(lastLeft, 0.2);
    // The pass of 3.0 s and the final measurement are seen counting down, not only at their ends.
    int firstPassTicks = 0;
    for (const Progress& p : seen)
        if (p.step == "1 OF 10") ++firstPassTicks;
    EXPECT_GT(firstPassTicks, 50);
    EXPECT_EQ(ShownProgress().step, "");
    EXPECT_EQ(ShownProgress().left, 0.0);
    EXPECT_FALSE(WaitCursorShown());

    EXPECT_GE(seconds, 10.5);
    EXPECT_EQ(PopupLog(), (std::vector<std::string>{kStart, kSuccess}));
    // The factors stored in the sensor are an event of the log, not only a box.
    int logged = 0;
    for (int i = 0; i < LastEventCount(); ++i)
        logged += std::string(LastEvent(i)).find(" Calibration factors were sent to the EEPROM") !=
                  std::string::npos;
    EXPECT_EQ(logged, 1);
    // CH_DIR is 6.25 counts per power unit and tops out at 4095; the search closes in on 3750.
    const ParamWrite search[] = {{512, 0, 4096, 1, 0}, {768, 0, 4096, 1, 0}, {640, 0, 4096, 1, 0},
                                 {576, 0, 4096, 1, 0}, {608, 0, 4096, 1, 0}, {592, 0, 4096, 1, 0},
                                 {600, 0, 4096, 1, 0}, {604, 0, 4096, 1, 0}, {602, 0, 4096, 1, 0},
                                 {601, 0, 4096, 1, 0}};
    std::vector<ParamWrite> expect(std::begin(search), std::end(search));
    expect.push_back({601, 0, 32768, 1, 0}); // the final measurement
    expect.push_back({601, 1, 8, 1, 1});     // the saved words back, the power found kept
    EXPECT_EQ(ParameterWrites(sensor_), expect);

    std::vector<uint16_t> commands;
    for (int i = 0; i < 11; ++i)
        commands.insert(commands.end(), {1, 5});
    commands.insert(commands.end(), {1, 30});
    EXPECT_EQ(sensor_->RequestCommands(), commands);
    std::vector<std::vector<uint8_t>> factors = Requests(sensor_, 30);
    ASSERT_EQ(factors.size(), 1u);
    EXPECT_EQ(Word(factors[0], 2), 2);
    EXPECT_EQ(Word(factors[0], 3), 3756); // CH_DIR at power 601
    EXPECT_EQ(Word(factors[0], 4), 3005); // CH_REF
    EXPECT_EQ(sensor_->Model().factors[1][0], 3756);
    EXPECT_EQ(sensor_->Model().factors[1][1], 3005);
    EXPECT_EQ(sensor_->Model().factors[0][0], 0);

    EXPECT_EQ(CalibrationSucceeded, 1);
    EXPECT_EQ(LinkOk, 1);
    EXPECT_EQ(PanelInt(hPARAP, PARAP_POWER), 601);
    EXPECT_EQ(PanelInt(hCALIBP1, CALIBP1_POWER), 601);
    EXPECT_EQ(PanelInt(hPARAP, PARAP_AVERAGE), 8);
    EXPECT_EQ(PanelInt(hDATAP, DATAP_CHDIR), 3756);
    EXPECT_EQ(sensor_->Model().ramParams[PW_PMODE], 1);
    EXPECT_EQ(Dimmed(hCALIBP1, CALIBP1_REF1), 0);
    int colour = 0;
    GetCtrlAttribute(hCALIBP1, CALIBP1_REF2, ATTR_CMD_BUTTON_COLOR, &colour);
    EXPECT_EQ(colour, VAL_LT_GRAY);
}

TEST_F(PowerSearch, NoPowerInTheWindowSendsNoFactors) {
    sensor_->Model().target.dirPerPower = 1.0; // a dark target: 1000 counts at full power
    sensor_->Model().target.refPerPower = 1.0;
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hCALIBP1, CALIBP1_REF1), 1);

    EXPECT_EQ(PopupLog(), (std::vector<std::string>{kStart, kNoPower}));
    EXPECT_FALSE(WaitCursorShown());
    EXPECT_EQ(ShownProgress().step, "");
    std::vector<uint16_t> powers;
    for (const ParamWrite& w : ParameterWrites(sensor_))
        powers.push_back(w.power);
    EXPECT_EQ(powers, (std::vector<uint16_t>{512, 768, 896, 960, 992, 1000, 1000, 1000, 1000, 1000, 1000}));
    EXPECT_EQ(ParameterWrites(sensor_).back(), (ParamWrite{1000, 1, 8, 1, 1}));
    EXPECT_TRUE(Requests(sensor_, 30).empty());
    EXPECT_EQ(CalibrationSucceeded, 0);
}

TEST_F(PowerSearch, DecliningTheStartSendsNothing) {
    CalibrationSucceeded = 1; // an earlier run in this visit succeeded
    UiTest_QueueConfirm(0);
    ASSERT_EQ(UiTest_Commit(hCALIBP1, CALIBP1_REF1), 1);
    EXPECT_EQ(PopupLog(), std::vector<std::string>{kStart});
    EXPECT_TRUE(sensor_->RequestCommands().empty());
    EXPECT_EQ(CalibrationSucceeded, 0);
    EXPECT_EQ(PanelInt(hPARAP, PARAP_PMODE), 1);
}

TEST_F(PowerSearch, FactorsAreComparedWithWhatTheSensorStored) {
    struct Case {
        const char* what;
        uint16_t succeeded, reference;
        int flipWord;
        bool sent;
        uint16_t linkOk;
    };
    const Case cases[] = {
        {"reference 1 confirmed", 1, 1, 0, true, 1},
        {"reference 1 reported back wrong", 1, 1, 3, true, 0},
        {"reference 2 confirmed although reference 1 words differ", 1, 2, 3, true, 1},
        {"no successful measurement", 0, 1, 0, false, 1},
    };
    for (const Case& c : cases) {
        ResetSensor(sensor_);
        sensor_->Options().wrongEchoWord = c.flipWord;
        LinkOk = 1;
        CalibrationSucceeded = c.succeeded;
        MeasuredValues.chDir = 3700;
        MeasuredValues.chRef = 2900;
        SendCalibrationFactors(c.reference);
        EXPECT_EQ(Requests(sensor_, 30).size(), c.sent ? 1u : 0u) << c.what;
        EXPECT_EQ(LinkOk, c.linkOk) << c.what;
        if (c.sent) {
            EXPECT_EQ(sensor_->Model().factors[c.reference - 1][0], 3700) << c.what;
            EXPECT_EQ(sensor_->Model().factors[c.reference - 1][1], 2900) << c.what;
        }
    }
}

TEST_F(PowerSearch, OtherSystemKeepsTwoRefOtherwiseContinuous) {
    struct Case {
        uint16_t trigger, written;
    };
    const Case cases[] = {{kTwoRef, kTwoRef}, {1, 0}};
    for (const Case& c : cases) {
        ResetSensor(sensor_);
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_CALIBRATE), 1);
        SetCtrlVal(hPARAP, PARAP_TRIGGER, static_cast<int>(c.trigger));
        CalibDataValid = 1;
        UiTest_QueueConfirm(1);
        ASSERT_EQ(UiTest_Commit(hCALIBP1, CALIBP1_OTHERSYSTEM), 1);

        EXPECT_EQ(PopupLog(), std::vector<std::string>{kWasOk});
        std::vector<ParamWrite> writes = ParameterWrites(sensor_);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].pmode, 1);
        EXPECT_EQ(writes[0].average, 4096);
        EXPECT_EQ(writes[0].evalMode, 1);
        EXPECT_EQ(writes[0].trigger, c.written);
        EXPECT_EQ(PanelInt(hPARAP, PARAP_TRIGGER), c.written);
        EXPECT_EQ(OtherSystemMode, 1);
        EXPECT_EQ(CalibDataValid, 0);
        EXPECT_EQ(Visible(hCALIBP1), 0);
        EXPECT_EQ(Visible(hCALIBP2), 1);
        EXPECT_EQ(Visible(hCALIBP3), 1);
    }
    // declined: nothing changes
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_CALIBRATE), 1);
    sensor_->ClearTrace();
    UiTest_QueueConfirm(0);
    ASSERT_EQ(UiTest_Commit(hCALIBP1, CALIBP1_OTHERSYSTEM), 1);
    EXPECT_TRUE(sensor_->RequestCommands().empty());
    EXPECT_EQ(OtherSystemMode, 0);
    EXPECT_EQ(Visible(hCALIBP1), 1);
}

TEST_F(PowerSearch, LeavingTheOtherSystemModeWithRestoreWritesTheSavedWords) {
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hCALIBP1, CALIBP1_OTHERSYSTEM), 1);
    DisplayPanel(hSCALEAXISP);
    sensor_->ClearTrace();

    ShowChildPanel(2, 1); // as the PARA button does
    std::vector<ParamWrite> writes = ParameterWrites(sensor_);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], (ParamWrite{300, 1, 8, 1, 1}));
    EXPECT_EQ(PanelInt(hPARAP, PARAP_PMODE), 1);
    EXPECT_EQ(OtherSystemMode, 0);
    EXPECT_EQ(Visible(hCALIBP3), 0);
    EXPECT_EQ(Visible(hSCALEAXISP), 0);
    EXPECT_EQ(Visible(hMAINP), 1);

    // Without restore (CALIBRATE, ACCEPT, time-out) the mode ends and nothing is written.
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_CALIBRATE), 1);
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hCALIBP1, CALIBP1_OTHERSYSTEM), 1);
    sensor_->ClearTrace();
    ShowChildPanel(4, 0);
    EXPECT_TRUE(sensor_->RequestCommands().empty());
    EXPECT_EQ(OtherSystemMode, 0);
}

// A sensor that falls silent inside the search, over TCP/IP and over a
// pseudo-terminal: the run stops there and the operator finds the link's
// time-out; what the sensor and PARAP keep depends on where it stopped.
enum class Link { Tcp, Pty };
void PrintTo(Link link, std::ostream* os) {
    *os << (link == Link::Tcp ? "TCP/IP" : "pseudo-terminal");
}

struct SilencePlace {
    const char* what;
    int answered; // requests of the run the sensor answers
    std::vector<uint16_t> commands;
    ParamWrite inSensor; // the sensor's RAM words afterwards
    ParamWrite onParap;  // PARAP afterwards
};

std::vector<uint16_t> Repeat(std::vector<uint16_t> unit, int times, std::vector<uint16_t> tail) {
    std::vector<uint16_t> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

const SilencePlace kSilencePlaces[] = {
    // pass 3 writes power 640; the sensor kept pass 2's 768; the search words stay (no restore)
    {"write of pass 3", 4, {1, 5, 1, 5, 1}, {768, 0, 4096, 1, 0}, {640, 0, 4096, 1, 0}},
    {"data request of pass 3", 5, {1, 5, 1, 5, 1, 5}, {640, 0, 4096, 1, 0}, {640, 0, 4096, 1, 0}},
    // the final measurement fails, the saved words are still put back on PARAP and written
    // (that write meets the silence too), so the sensor keeps the final measurement's words
    {"data request of the final measurement",
     21,
     Repeat({1, 5}, 11, {1}),
     {601, 0, 32768, 1, 0},
     {601, 1, 8, 1, 1}},
};

constexpr int kTestComPort = 9;
constexpr uint16_t kTestBaudCode = 4; // 115200

class SearchSilence : public CalibPanels, public ::testing::WithParamInterface<std::tuple<Link, int>> {
  protected:
    void SetUp() override {
        CalibPanels::SetUp();
        if (std::get<0>(GetParam()) == Link::Tcp) {
            sensor_ = ConnectedSensor();
            ASSERT_NE(sensor_, nullptr);
        } else {
            own_ = std::make_unique<sim::SimSensor>();
            sensor_ = own_.get();
            ASSERT_TRUE(ConnectSerialLinkTo(*sensor_, kTestComPort, kTestBaudCode));
        }
        ResetSensor(sensor_);
        LinkOk = 1;
        PressCalibrate();
        sensor_->ClearTrace();
    }
    void TearDown() override {
        if (own_) {
            CloseCom(kTestComPort);
            SetComPortDevice(kTestComPort, nullptr);
            LinkKind = kLinkKindTcp; // the next test finds the shared sensor on TCP/IP again
            own_.reset();
            PumpEvents(0.01);
        }
        CalibPanels::TearDown();
    }
    sim::SimSensor* sensor_ = nullptr;
    std::unique_ptr<sim::SimSensor> own_;
};

TEST_P(SearchSilence, StopsTheRunWhereTheSensorFellSilent) {
    const SilencePlace& c = kSilencePlaces[std::get<1>(GetParam())];
    sensor_->Options().answerFirst = sensor_->RequestCount() + c.answered;
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hCALIBP1, CALIBP1_REF1), 1);

    EXPECT_EQ(sensor_->RequestCommands(), c.commands); // no factors, nothing after the silence
    const uint16_t* ram = sensor_->Model().ramParams;
    EXPECT_EQ((ParamWrite{ram[PW_POWER], ram[PW_PMODE], ram[PW_AVERAGE], ram[PW_EVALMODE], ram[PW_TRIGGER]}),
              c.inSensor);
    EXPECT_EQ((ParamWrite{static_cast<uint16_t>(PanelInt(hPARAP, PARAP_POWER)),
                          static_cast<uint16_t>(PanelInt(hPARAP, PARAP_PMODE)),
                          static_cast<uint16_t>(PanelInt(hPARAP, PARAP_AVERAGE)),
                          static_cast<uint16_t>(PanelInt(hPARAP, PARAP_EVALMODE)),
                          static_cast<uint16_t>(PanelInt(hPARAP, PARAP_TRIGGER))}),
              c.onParap);
    EXPECT_EQ(sensor_->Model().factors[0][0], 0);
    EXPECT_EQ(sensor_->Model().factors[0][1], 0);

    EXPECT_EQ(PopupLog(), std::vector<std::string>{kStart}); // no success, no window message
    EXPECT_EQ(CalibrationSucceeded, 0);
    EXPECT_EQ(LinkOk, 0);
    char status[64] = "";
    GetCtrlVal(hDATAP, DATAP_STATUS, status);
    EXPECT_STREQ(status, "TIMEOUT");
    EXPECT_EQ(Visible(hINTERFACEP), 1);
    EXPECT_EQ(Visible(hCALIBP1), 0);
    EXPECT_FALSE(WaitCursorShown());
    EXPECT_EQ(ShownProgress().step, "");
    EXPECT_EQ(Dimmed(hCALIBP1, CALIBP1_REF1), 0);
    int colour = 0;
    GetCtrlAttribute(hCALIBP1, CALIBP1_REF1, ATTR_CMD_BUTTON_COLOR, &colour);
    EXPECT_EQ(colour, VAL_LT_GRAY);
}

std::string SilenceName(const ::testing::TestParamInfo<std::tuple<Link, int>>& info) {
    static const char* const kPlaceNames[] = {"PassWrite", "PassData", "FinalData"};
    return std::string(std::get<0>(info.param) == Link::Tcp ? "Tcp" : "Pty") +
           kPlaceNames[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Places, SearchSilence,
                         ::testing::Combine(::testing::Values(Link::Tcp, Link::Pty),
                                            ::testing::Values(0, 1, 2)),
                         SilenceName);

} // namespace
