// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window against the streaming simulated sensor.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "link/com232.h"
#include "link/frame.h"
#include "link/trace.h"
#include "live/acquisition.h"
#include "live/chartbuffers.h"
#include "live/dataframe.h"
#include "sensor_fixture.h"
#include "trace_frames.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

int PanelVisible(int panel) {
    int v = -1;
    GetPanelAttribute(panel, ATTR_VISIBLE, &v);
    return v;
}

// How many frames the link's trace says it dropped because they came queued
// together (each such line holds their bytes; a frame begun counts).
size_t FramesQueuedTogether(const std::vector<std::string>& lines) {
    size_t frames = 0;
    for (const std::string& line : lines) {
        if (line.find("frames queued together") == std::string::npos) continue;
        std::istringstream in(line);
        std::string time, kind, cmd, command, token;
        in >> time >> kind >> cmd >> command;
        size_t bytes = 0;
        while (in >> token)
            if (token.size() == 2 && std::isxdigit(static_cast<unsigned char>(token[0])) &&
                std::isxdigit(static_cast<unsigned char>(token[1])))
                ++bytes;
        frames += (bytes + 35) / 36;
    }
    return frames;
}

class Monitor : public SensorTest {
  protected:
    void SetUp() override {
        SensorTest::SetUp();
        for (double& v : GfHistory)
            v = 0.0;
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 1), 85.0);
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(2, 1), 1.0);
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(3, 1), 10.0);
        SetCtrlVal(hMONITORP, MONITORP_SCANS, 10.0);
        // What the MONITOR button of the main window does.
        RunFlag = 0;
        DisplayPanel(hMONITORP);
        HidePanel(hMAINP);
    }
    void TearDown() override {
        ReturnToMainWindowIfOpen();
        SensorTest::TearDown();
    }
    static void ReturnToMainWindowIfOpen() {
        if (PanelVisible(hMONITORP) == 1) UiTest_PanelEvent(hMONITORP, EVENT_CLOSE);
    }
};

TEST_F(Monitor, StreamsPartsUpdatesTheStatisticsAndStopsTheStream) {
    sim::SimOptions o;
    o.streamIntervalMs = 20;
    o.target.noise = 0; // every part GF 85.0
    StartSensor(o);
    int startDimmedDuringRun = -1, stopDimmedDuringRun = -1;
    When([this]() { return sensor_->FramesSent() >= 12; },
         [&]() {
             GetCtrlAttribute(hMONITORP, MONITORP_START, ATTR_DIMMED, &startDimmedDuringRun);
             GetCtrlAttribute(hMONITORP, MONITORP_STOP, ATTR_DIMMED, &stopDimmedDuringRun);
             UiTest_Commit(hMONITORP, MONITORP_STOP);
         });
    ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_START), 1);
    PumpEvents(0.1);

    EXPECT_EQ(startDimmedDuringRun, 1);
    EXPECT_EQ(stopDimmedDuringRun, 0);
    EXPECT_EQ(RequestIndexes(50), (std::vector<uint16_t>{1, 0}));
    EXPECT_TRUE(RequestIndexes(5).empty()) << "the monitor does not poll";
    double trend = 0.0, bad = -1.0, sd = -1.0;
    GetCtrlVal(hMONITORP, MONITORP_GFTREND, &trend);
    GetCtrlVal(hMONITORP, MONITORP_BAD, &bad);
    GetCtrlVal(hMONITORP, MONITORP_STDDEV, &sd);
    EXPECT_NEAR(trend, MeasuredValues.gf, 1e-9) << "ten parts of the same GF";
    EXPECT_EQ(bad, std::abs(MeasuredValues.gf - 85.0) <= 1.001 ? 0.0 : 100.0);
    EXPECT_NEAR(sd, 0.0, 1e-9);
    EXPECT_EQ(GfHistory[kGfHistoryLen - 1], MeasuredValues.gf);
    int dimmed = -1;
    GetCtrlAttribute(hMONITORP, MONITORP_START, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 0);
}

// Stray bytes between the streamed parts: the monitor takes every part the
// sensor streamed, in order, and its trend holds their GF and nothing else.
TEST_F(Monitor, StrayBytesBetweenPartsAreDroppedAndEveryPartCounts) {
    QTemporaryDir dir;
    const std::string trace = dir.path().toStdString() + "/link.trace";
    for (bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "RS-232" : "TCP");
        sim::SimOptions o;
        o.streamIntervalMs = 40;
        o.strayBytes = 4, o.strayIntervalMs = 10;
        if (serial)
            StartSerialSensor(o);
        else
            StartSensor(o);
        ASSERT_EQ(OpenLinkTrace(trace.c_str()), 0);
        When([this]() { return sensor_->FramesSent() >= 15; },
             []() { UiTest_Commit(hMONITORP, MONITORP_STOP); });
        ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_START), 1);
        PumpEvents(0.1);
        CloseLinkTrace();

        const std::vector<TraceFrame> sent = SensorFrames(*sensor_, 0, kCmdReadData);
        // The link names a streamed frame by the request that started the stream.
        const std::vector<std::string> lines = TraceFileLines(trace);
        const std::vector<TraceFrame> taken = TakenFrames(lines, kCmdStream);
        EXPECT_EQ(ForeignFrame(taken, sent), "");
        // A program slowed down by a loaded machine may find parts queued
        // together on the serial line: it drops them together, and says so.
        EXPECT_GE(taken.size() + 1 + FramesQueuedTogether(lines), sent.size())
            << "every part but one on its way at STOP, and those queued together";
        EXPECT_GT(DroppedAnswers, 0u);
        ASSERT_LE(taken.size(), 1000u);
        for (size_t k = 0; k < taken.size(); ++k)
            EXPECT_DOUBLE_EQ(GfHistory[1000 - taken.size() + k], GetFrameWord(taken[k].data(), 7) / 10.0)
                << k;
        if (TcpConnected == 1) DisconnectFromTCPServer(TcpHandle);
        TcpConnected = 0;
        CloseCom(ComPort);
        sensor_.reset();
        DisplayPanel(hMONITORP);
        HidePanel(hMAINP);
    }
}

TEST_F(Monitor, ClosingTheWindowEndsTheLoopAndBringsTheMainWindowBack) {
    sim::SimOptions o;
    o.streamIntervalMs = 20;
    StartSensor(o);
    EXPECT_EQ(PanelVisible(hMAINP), 0);
    EXPECT_EQ(PanelVisible(hMONITORP), 1);
    When([this]() { return sensor_->FramesSent() >= 3; },
         []() { UiTest_PanelEvent(hMONITORP, EVENT_CLOSE); });
    ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_START), 1);
    EXPECT_EQ(RunFlag, 0);
    EXPECT_EQ(PanelVisible(hMONITORP), 0);
    EXPECT_EQ(PanelVisible(hMAINP), 1);
    PumpEvents(0.05);
    const std::vector<uint16_t> stream = RequestIndexes(50);
    ASSERT_GE(stream.size(), 2u);
    EXPECT_EQ(stream.front(), 1);
    EXPECT_EQ(stream.back(), 0);
}

} // namespace
