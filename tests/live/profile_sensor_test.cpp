// SPDX-License-Identifier: GPL-3.0-or-later
// PROFILE against the simulated sensor: ten blocks, the chart, and missing answers.
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app_fixture.h"
#include "link/com232.h"
#include "live/acquisition.h"
#include "live/dataframe.h"
#include "live/profile.h"
#include "sensor_fixture.h"
#include "shell/navigation.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

struct Axis {
    double low, high;
    int pointsPerScreen;
    size_t points;
};

Axis ProfileChart() {
    Axis a{};
    int mode = 0;
    GetAxisScalingMode(hDATAP, DATAP_CHART_PROFILE, VAL_LEFT_YAXIS, &mode, &a.low, &a.high);
    GetCtrlAttribute(hDATAP, DATAP_CHART_PROFILE, ATTR_POINTS_PER_SCREEN, &a.pointsPerScreen);
    auto* p = qobject_cast<QCustomPlot*>(UiTest_Widget(hDATAP, DATAP_CHART_PROFILE));
    a.points = static_cast<size_t>(p->graph(0)->dataCount());
    return a;
}

// The last n points the profile chart holds.
std::vector<double> ChartTail(size_t n) {
    auto* p = qobject_cast<QCustomPlot*>(UiTest_Widget(hDATAP, DATAP_CHART_PROFILE));
    std::vector<double> all;
    for (auto it = p->graph(0)->data()->constBegin(); it != p->graph(0)->data()->constEnd(); ++it)
        all.push_back(it->value);
    return std::vector<double>(all.end() - static_cast<long>(n), all.end());
}

std::string Status() {
    char text[64] = "";
    GetCtrlVal(hDATAP, DATAP_STATUS, text);
    return text;
}

class Profile : public SensorTest {
  protected:
    void SetUp() override {
        SensorTest::SetUp();
        ProfileAutoZoom = 1;
        SetBusy(0);
        SetCtrlVal(hDATAP, DATAP_STATUS, ""); // no TIMEOUT left from the test before
        // PROFILE is shown while TRIGGER is SELF or EXT3; its chart from the first readout on.
        SetCtrlAttribute(hDATAP, DATAP_PROFILE, ATTR_VISIBLE, 1);
        SetCtrlAttribute(hDATAP, DATAP_CHART_PROFILE, ATTR_VISIBLE, 1);
    }
    void TearDown() override {
        ProfileAutoZoom = 0;
        ShowChildPanel(2, 0);
        SensorTest::TearDown();
    }
};

TEST_F(Profile, ReadsTenBlocksDrawsTheProfileAndThenOneDataFrame) {
    sim::SimOptions o;
    o.target.noise = 0;
    StartSensor(o);
    // The sensor records a profile with every evaluated part: make one.
    uint8_t frame[36];
    sensor_->Model().MakeDataFrame(frame);
    const sim::SimModel& model = sensor_->Model();
    const uint16_t length = model.profileLength;
    ASSERT_GT(length, 10);

    SetCtrlAttribute(hDATAP, DATAP_CHART_PROFILE, ATTR_VISIBLE, 0);
    ASSERT_EQ(UiTest_Commit(hDATAP, DATAP_PROFILE), 1);

    EXPECT_EQ(sensor_->RequestCommands(), (std::vector<uint16_t>{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 5}));
    EXPECT_EQ(RequestIndexes(9), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int i = 0; i < 150; ++i)
        ASSERT_DOUBLE_EQ(ProfileBuffer[i], model.profile[i] / 10.0) << i;
    EXPECT_EQ(ProfileLength, length);
    EXPECT_EQ(ProfileMaxWord, model.profileMax);
    EXPECT_EQ(ProfileMinWord, model.profileMin);

    const Axis a = ProfileChart();
    EXPECT_NEAR(a.low, model.profileMin / 10.0 - 3.0, 1e-9);
    EXPECT_NEAR(a.high, model.profileMax / 10.0 + 3.0, 1e-9);
    EXPECT_EQ(a.pointsPerScreen, length + 2);
    EXPECT_EQ(a.points, length);
    EXPECT_EQ(ChartTail(length), std::vector<double>(ProfileBuffer, ProfileBuffer + length));
    int visible = 0;
    GetCtrlAttribute(hDATAP, DATAP_CHART_PROFILE, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);

    // The data frame after the profile is on the displays.
    double pp = -1.0;
    GetCtrlVal(hDATAP, DATAP_PP, &pp);
    EXPECT_EQ(pp, MeasuredValues.pp);
    EXPECT_GT(MeasuredValues.chDir, 0);
    int dimmed = -1;
    GetCtrlAttribute(hDATAP, DATAP_PROFILE, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 0);
}

TEST_F(Profile, OverRs232StaleBytesAreFlushedFirst) {
    StartSerialSensor(sim::SimOptions{});
    uint8_t frame[36];
    sensor_->Model().MakeDataFrame(frame); // the piece whose profile is read
    const uint16_t length = sensor_->Model().profileLength;
    const uint8_t stale[5] = {1, 2, 3, 4, 5};
    sensor_->SendRaw(stale, 5);
    PumpEvents(0.05);
    ShowLinkStatus(""); // not what a test before left
    ASSERT_EQ(UiTest_Commit(hDATAP, DATAP_PROFILE), 1);
    EXPECT_EQ(sensor_->RequestCommands().size(), 11u);
    EXPECT_NE(Status(), "TIMEOUT") << "five stray bytes would have shifted every block";
    EXPECT_EQ(ProfileLength, length);
}

// Each block's answer carries four bytes more that come 15 ms late, in the
// wait for the next block: every block is still the sensor's own, over both links.
TEST_F(Profile, LateBytesAfterEachBlockAreDroppedAndTheProfileIsTheSensors) {
    for (bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "RS-232" : "TCP");
        sim::SimOptions o;
        o.target.noise = 0; // the data frame after the blocks makes the same profile again
        o.extraBytes = 4, o.splitAt = 36, o.splitGapMs = 15;
        if (serial)
            StartSerialSensor(o);
        else
            StartSensor(o);
        uint8_t frame[36];
        sensor_->Model().MakeDataFrame(frame); // the piece whose profile is read
        std::memset(ProfileBuffer, 0, sizeof ProfileBuffer);
        ShowLinkStatus("");
        ASSERT_EQ(UiTest_Commit(hDATAP, DATAP_PROFILE), 1);
        EXPECT_NE(Status(), "TIMEOUT");
        EXPECT_EQ(sensor_->RequestCommands().size(), 11u);
        for (int i = 0; i < 150; ++i)
            ASSERT_DOUBLE_EQ(ProfileBuffer[i], sensor_->Model().profile[i] / 10.0) << i;
        EXPECT_EQ(ProfileLength, sensor_->Model().profileLength);
        EXPECT_EQ(MeasuredValues.chDir, sensor_->Model().lastData[3]);
        if (TcpConnected == 1) DisconnectFromTCPServer(TcpHandle);
        TcpConnected = 0;
        CloseCom(ComPort);
        sensor_.reset();
    }
}

TEST_F(Profile, ClickFixesTheAxesDoubleClickZoomsAgainAtOnce) {
    ProfileMaxWord = 905;
    ProfileMinWord = 812;
    ProfileLength = 120;
    for (int i = 0; i < 150; ++i)
        ProfileBuffer[i] = 85.0 + (i % 7);

    ASSERT_EQ(UiTest_Event(hDATAP, DATAP_CHART_PROFILE, EVENT_LEFT_CLICK), 1);
    EXPECT_EQ(ProfileAutoZoom, 0);
    Axis a = ProfileChart();
    EXPECT_EQ(a.low, 0.0);
    EXPECT_EQ(a.high, 200.0);
    EXPECT_EQ(a.pointsPerScreen, 151);
    EXPECT_EQ(a.points, 150u);
    // the axis spans all 150 points; the 120 of the profile are drawn, none after them
    std::vector<double> shown = ChartTail(150);
    EXPECT_EQ(std::vector<double>(shown.begin(), shown.begin() + 120),
              std::vector<double>(ProfileBuffer, ProfileBuffer + 120));
    EXPECT_EQ(std::count_if(shown.begin() + 120, shown.end(), [](double v) { return !std::isnan(v); }), 0)
        << "points past the profile's length are gaps, not values";

    ASSERT_EQ(UiTest_Event(hDATAP, DATAP_CHART_PROFILE, EVENT_LEFT_DOUBLE_CLICK), 1);
    EXPECT_EQ(ProfileAutoZoom, 1);
    a = ProfileChart();
    EXPECT_NEAR(a.low, 78.2, 1e-9);
    EXPECT_NEAR(a.high, 93.5, 1e-9);
    EXPECT_EQ(a.pointsPerScreen, 122);
    EXPECT_EQ(a.points, 120u) << "a redraw starts over, it does not scroll";
    EXPECT_EQ(ChartTail(120), std::vector<double>(ProfileBuffer, ProfileBuffer + 120));
}

TEST_F(Profile, MissingAnswersTimeOutOneByOneAndKeepTheOldValues) {
    // The sensor answers blocks 0..8 and then falls silent: block 9 and the
    // data frame each wait their own time-out; block 9's extras stay as they were.
    sim::SimOptions o;
    o.answerFirst = 9;
    StartSensor(o);
    ProfileMaxWord = 1;
    ProfileMinWord = 2;
    ProfileLength = 3;
    ProfileBuffer[149] = -5.0;
    MeasuredValues.chDir = 4321;

    const double start = Timer();
    ASSERT_EQ(UiTest_Commit(hDATAP, DATAP_PROFILE), 1);
    const double took = Timer() - start;

    EXPECT_EQ(sensor_->RequestCommands().size(), 11u) << "every block and the frame were asked for";
    EXPECT_GT(took, 2 * kLinkAnswerTimeoutS - 0.1);
    EXPECT_LT(took, 2 * kLinkAnswerTimeoutS + 1.5);
    EXPECT_EQ(ProfileMaxWord, 1);
    EXPECT_EQ(ProfileMinWord, 2);
    EXPECT_EQ(ProfileLength, 3);
    EXPECT_EQ(ProfileBuffer[149], -5.0);
    EXPECT_EQ(MeasuredValues.chDir, 4321) << "no frame was decoded";
    EXPECT_EQ(Status(), "TIMEOUT");
    EXPECT_EQ(RunFlag, 0);
    EXPECT_EQ(LinkOk, 0);
}

} // namespace
