// SPDX-License-Identifier: GPL-3.0-or-later
// GO against the simulated sensor in this process: what the sensor sends is
// what DATAP shows; STOP ends the loop after the cycle in progress; a silent
// sensor ends it with the time-out reaction.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <qcustomplot.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "app_fixture.h"
#include "link/com232.h"
#include "link/frame.h"
#include "link/linkstate.h"
#include "link/trace.h"
#include "live/acquisition.h"
#include "live/livedisplay.h"
#include "live/source.h"
#include "live_fixture.h"
#include "params/params.h"
#include "sensor_link.h"
#include "sim_sensor.h"
#include "trace_frames.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr uint16_t kLinkSerial = 0;
constexpr uint16_t kLinkTcp = 1;
constexpr int kTestComPort = 7;
constexpr uint16_t kTestBaudCode = 4; // 115200

class GoTest : public LivePanels {
  protected:
    void SetUp() override {
        LivePanels::SetUp();
        DisplayPanel(hMAINP);
        DisplayPanel(hDATAP);
    }
    void TearDown() override {
        CloseTestLink(kTestComPort);
        delete sensor_;
        LivePanels::TearDown();
    }

    // Starts the simulated sensor and connects to it over the given link.
    void Connect(uint16_t link, const sim::SimOptions& options = sim::SimOptions()) {
        sensor_ = new sim::SimSensor(options);
        LinkKind = link;
        if (link == kLinkTcp) {
            ASSERT_GT(sensor_->ListenTcp(0), 0);
            ASSERT_TRUE(ConnectLinkTo(*sensor_));
        } else {
            ASSERT_TRUE(ConnectSerialLinkTo(*sensor_, kTestComPort, kTestBaudCode));
        }
        UiTest_ClearPopups();
    }

    // Presses GO as the operator does; `during` runs every few ms while the
    // loop runs (nested in its event processing) and returns true to press STOP.
    double RunGo(std::function<bool()> during) {
        QTimer poll;
        poll.setInterval(2);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (during()) {
                poll.stop();
                UiTest_Commit(hMAINP, MAINP_STOP);
            }
        });
        poll.start();
        const double start = Timer();
        UiTest_Commit(hMAINP, MAINP_GO); // returns when the loop has ended
        return Timer() - start;
    }

    sim::SimSensor* sensor_ = nullptr;
};

double Shown(int panel, int ctrl) {
    double v = -1;
    GetCtrlVal(panel, ctrl, &v);
    return v;
}

// Every display against the words of the last data frame the sensor sent.
void ExpectShowsSensorFrame(const uint16_t* w) {
    EXPECT_EQ(Shown(hDATAP, DATAP_CHREF), w[2]);
    EXPECT_EQ(Shown(hDATAP, DATAP_BAR_CHREF), w[2]);
    EXPECT_EQ(Shown(hDATAP, DATAP_CHDIR), w[3]);
    EXPECT_EQ(Shown(hDATAP, DATAP_BAR_CHDIR), w[3]);
    EXPECT_EQ(Shown(hDATAP, DATAP_BAR_CHDIF), w[4]);
    EXPECT_EQ(Shown(hDATAP, DATAP_CHDIF), w[4]);
    EXPECT_EQ(Shown(hDATAP, DATAP_NORM), w[5]);
    EXPECT_EQ(Shown(hDATAP, DATAP_INT), w[6]);
    EXPECT_DOUBLE_EQ(Shown(hDATAP, DATAP_GF), w[7] / 10.0);
    EXPECT_DOUBLE_EQ(Shown(hGFPANEL, GFPANEL_GF), w[7] / 10.0);
    EXPECT_EQ(Shown(hDATAP, DATAP_VEC), w[8]);
    EXPECT_EQ(Shown(hVECPANEL, VECPANEL_VEC), w[8]);
    EXPECT_EQ(Shown(hDATAP, DATAP_TEMP), w[9]);
    EXPECT_DOUBLE_EQ(Shown(hCALIBP2, CALIBP2_GFRAW), w[10] / 10.0);
    EXPECT_DOUBLE_EQ(Shown(hDATAP, DATAP_PP), w[11] / 10.0);
    EXPECT_EQ(Shown(hDATAP, DATAP_TRIGLED), w[12] != 0 ? 1 : 0);
}

int Dimmed(int panel, int ctrl) {
    int d = -1;
    GetCtrlAttribute(panel, ctrl, ATTR_DIMMED, &d);
    return d;
}

TEST_F(GoTest, ShowsWhatTheSensorSentOverEitherLink) {
    for (uint16_t link : {kLinkTcp, kLinkSerial}) {
        SCOPED_TRACE(link == kLinkTcp ? "TCP" : "RS-232");
        Connect(link);
        SetSource(kSourceNorm);
        SetCtrlAttribute(hDATAP, DATAP_CHART_PROFILE, ATTR_VISIBLE, 1);
        int goDimmed = -1, stopDimmed = -1;
        RunGo([&] {
            goDimmed = Dimmed(hMAINP, MAINP_GO);
            stopDimmed = Dimmed(hMAINP, MAINP_STOP);
            return sensor_->FramesSent() >= 20;
        });
        EXPECT_EQ(goDimmed, 1) << "GO is busy while it runs";
        EXPECT_EQ(stopDimmed, 0) << "STOP stays usable";
        EXPECT_EQ(Dimmed(hMAINP, MAINP_GO), 0) << "usable again after STOP";
        EXPECT_EQ(RunFlag, 0);
        int profileVisible = -1;
        GetCtrlAttribute(hDATAP, DATAP_CHART_PROFILE, ATTR_VISIBLE, &profileVisible);
        EXPECT_EQ(profileVisible, 0) << "GO hides the profile chart";

        // Each request was a data request; every answer was decoded and shown.
        for (uint16_t cmd : sensor_->RequestCommands())
            ASSERT_EQ(cmd, 5);
        ExpectShowsSensorFrame(sensor_->Model().lastData);
        EXPECT_DOUBLE_EQ(NormChartBuffer[297], sensor_->Model().lastData[5]);
        std::vector<double> norm = TraceValues(DATAP_CHART_NORM, 0);
        ASSERT_FALSE(norm.empty());
        EXPECT_EQ(norm.back(), sensor_->Model().lastData[5]);
        EXPECT_TRUE(UiTest_Popups().empty());

        if (TcpConnected) DisconnectFromTCPServer(TcpHandle);
        TcpConnected = 0;
        CloseCom(kTestComPort);
        delete sensor_;
        sensor_ = nullptr;
    }
}

TEST_F(GoTest, StopDuringACycleStillShowsThatCycle) {
    sim::SimOptions slow;
    slow.delayMs = 300; // STOP comes while the first answer is on its way
    Connect(kLinkTcp, slow);
    const double start = Timer();
    RunGo([&] { return Timer() - start > 0.1; });
    EXPECT_EQ(sensor_->RequestCount(), 1) << "the loop ended after the cycle in progress";
    ASSERT_EQ(sensor_->FramesSent(), 1);
    ExpectShowsSensorFrame(sensor_->Model().lastData);
}

TEST_F(GoTest, SilentSensorEndsTheLoopWithTimeoutAfterThreeSeconds) {
    // A frame from before: the time-out keeps it on display.
    const uint16_t before[11] = {1, 2, 3, 4, 5, 66, 7, 8, 9, 10, 0};
    DecodeWords(before);
    ShowDataFrame();
    HidePanel(hINTERFACEP);

    sim::SimOptions silent;
    silent.silent = true;
    Connect(kLinkTcp, silent);
    const double took = RunGo([] { return false; }); // nobody presses STOP

    EXPECT_GE(took, 3.0);
    EXPECT_LT(took, 3.6);
    EXPECT_EQ(RunFlag, 0);
    EXPECT_EQ(sensor_->RequestCount(), 1);
    char status[64] = "";
    GetCtrlVal(hDATAP, DATAP_STATUS, status);
    EXPECT_STREQ(status, "TIMEOUT");
    int visible = -1;
    GetPanelAttribute(hINTERFACEP, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1) << "the connection panel is shown";
    EXPECT_DOUBLE_EQ(Shown(hDATAP, DATAP_GF), 6.6) << "the last frame stays";
    EXPECT_DOUBLE_EQ(GfHistory[999], 6.6);
    EXPECT_EQ(Dimmed(hMAINP, MAINP_GO), 0);
}

// Each SOURCE during GO: its chart ends with the sensor's last frame. With
// KORVEX_SHOT_DIR set, DATAP is saved as datap_<source>.png there.
TEST_F(GoTest, ChartsTheSelectedSourceWhileRunning) {
    Connect(kLinkTcp);
    // A taught row around the simulated piece, for the band: NORM and INT, or GF.
    const double normInt[4] = {833, 25, 2250, 100};
    const double gf[4] = {85, 2, 0, 0};
    const char* names[4] = {"norm", "int", "gf", "raw"};
    const int charts[4] = {DATAP_CHART_NORM, DATAP_CHART_INT, DATAP_CHART_GF, DATAP_CHART_RAW};
    const int valueWord[4] = {5, 6, 7, 2};
    for (int source = kSourceNorm; source <= kSourceRaw; ++source) {
        const double* row = source == kSourceGf ? gf : normInt;
        for (int c = 0; c < 4; ++c)
            SetTableCellVal(hTTP, TTP_TABLE, MakePoint(c + 1, 1), row[c]);
        ASSERT_EQ(UiTest_UserSetValue(hDATAP, DATAP_SOURCE, source), 1);
        const int first = sensor_->FramesSent();
        RunGo([&] { return sensor_->FramesSent() >= first + 120; });
        std::vector<double> v = TraceValues(charts[source], 0);
        ASSERT_EQ(v.size(), 101u) << names[source];
        const uint16_t* w = sensor_->Model().lastData;
        EXPECT_DOUBLE_EQ(v.back(), source == kSourceGf ? w[7] / 10.0 : w[valueWord[source]]) << names[source];
        if (const char* dir = std::getenv("KORVEX_SHOT_DIR")) {
            std::string path = std::string(dir) + "/datap_" + names[source] + ".png";
            EXPECT_EQ(UiTest_SavePanelImage(hDATAP, path.c_str()), 0) << path;
        }
    }
}

// Faults that put bytes where the program awaits a data answer.
struct DataFault {
    const char* name;
    void (*set)(sim::SimOptions&);
    int extraBytes;   // after every answer
    bool strayInWait; // the test sends four stray bytes between each request and its answer
    bool drops;       // the program has answers to drop
    // from GO on, the extra bytes of each answer wait for the next request: they
    // fall into the next wait however slow the machine is
    bool restInNextWait = false;
};

const DataFault kDataFaults[] = {
    {"stray bytes in the wait", [](sim::SimOptions& o) { o.delayMs = 20; }, 0, true, true},
    {"extra 4, late into the next wait",
     [](sim::SimOptions& o) { o.extraBytes = 4, o.splitAt = 36, o.splitGapMs = 15; }, 4, false, true, true},
    {"split 1,5", [](sim::SimOptions& o) { o.splitAt = 1, o.splitGapMs = 5; }, 0, false, false},
};

// The sensor's trace and the program's, for the message of a failed check.
std::string BothTraces(const sim::SimSensor& sensor, const std::vector<std::string>& programLines) {
    std::string text = "sensor's trace:\n";
    for (const sim::TraceEntry& e : sensor.Trace())
        text += sim::FormatTraceEntry(e) + "\n";
    text += "program's trace:\n";
    for (const std::string& line : programLines)
        text += line + "\n";
    return text;
}

// Every frame GO shows and charts is a frame the sensor sent, in order; what
// else came is dropped, counted on the status line, and GO goes on.
TEST_F(GoTest, ShowsOnlyFramesTheSensorSentWhateverElseArrives) {
    QTemporaryDir dir;
    const std::string tracePath = dir.path().toStdString() + "/link.trace";
    for (uint16_t link : {kLinkTcp, kLinkSerial}) {
        for (const DataFault& fault : kDataFaults) {
            SCOPED_TRACE(std::string(link == kLinkTcp ? "TCP, " : "RS-232, ") + fault.name);
            sim::SimOptions o; // with noise: each frame differs from the one before
            fault.set(o);
            Connect(link, o);
            sensor_->Options().restWithNextRequest = fault.restInNextWait;
            SetCtrlVal(hMAINP, MAINP_STATUSLINE, "");
            SetCtrlVal(hDATAP, DATAP_STATUS, ""); // not what a test before left
            ASSERT_EQ(OpenLinkTrace(tracePath.c_str()), 0);
            int strayFor = -1; // the request the stray bytes followed
            const uint8_t stray[4] = {0x5A, 0x5A, 0x5A, 0x5A};
            RunGo([&] {
                const std::vector<sim::TraceEntry>& t = sensor_->Trace();
                if (fault.strayInWait && !t.empty() && t.back().kind == sim::TraceKind::Request &&
                    sensor_->RequestCount() != strayFor) {
                    strayFor = sensor_->RequestCount();
                    sensor_->SendRaw(stray, 4);
                }
                return sensor_->FramesSent() >= 25;
            });
            CloseLinkTrace();
            sensor_->SendHeldRest(); // the extra bytes of the last answer, for the count of sent frames

            const std::vector<TraceFrame> sent = SensorFrames(*sensor_, fault.extraBytes, 5);
            const std::vector<std::string> lines = TraceFileLines(tracePath);
            const std::vector<TraceFrame> taken = TakenFrames(lines, 5);
            EXPECT_EQ(ForeignFrame(taken, sent), "");
            ASSERT_EQ(taken.size(), sent.size()) << "each request's own answer was taken\n"
                                                 << BothTraces(*sensor_, lines);
            // The chart buffers hold what was shown: CH_REF, CH_DIR, CH_DIF of each frame.
            const size_t n = sent.size() < 100 ? sent.size() : 100;
            for (size_t k = 0; k < n; ++k) {
                const TraceFrame& f = sent[sent.size() - n + k];
                const size_t at = 3 * (100 - n + k);
                EXPECT_EQ(RawChartBuffer[at], GetFrameWord(f.data(), 2)) << "frame " << k;
                EXPECT_EQ(RawChartBuffer[at + 1], GetFrameWord(f.data(), 3)) << "frame " << k;
                EXPECT_EQ(RawChartBuffer[at + 2], GetFrameWord(f.data(), 4)) << "frame " << k;
                EXPECT_DOUBLE_EQ(GfHistory[1000 - n + k], GetFrameWord(f.data(), 7) / 10.0) << "frame " << k;
            }
            char status[200] = "";
            GetCtrlVal(hDATAP, DATAP_STATUS, status);
            EXPECT_STRNE(status, "TIMEOUT") << "only STOP ended GO";
            GetCtrlVal(hMAINP, MAINP_STATUSLINE, status);
            if (fault.drops) {
                EXPECT_GT(DroppedAnswers, 0u) << BothTraces(*sensor_, lines);
                EXPECT_GT(CountTraceLines(lines, "STRAY"), 0);
                EXPECT_EQ(
                    std::string(status).rfind(std::to_string(DroppedAnswers) +
                                                  " answers dropped: not the sensor's answer to the request",
                                              0),
                    0u)
                    << status;
            } else {
                EXPECT_EQ(DroppedAnswers, 0u) << BothTraces(*sensor_, lines);
            }
            EXPECT_TRUE(UiTest_Popups().empty());

            if (TcpConnected) DisconnectFromTCPServer(TcpHandle);
            TcpConnected = 0;
            CloseCom(kTestComPort);
            delete sensor_;
            sensor_ = nullptr;
        }
    }
}

// What the operator sees of the live values' age: the text of a display (on
// the data panel and the monitor), the fill of a bar, the trace of a chart and
// the face of the TRIG LED, which the sensor lights.
struct LiveLook {
    QColor display, monitor, bar, trace, led;
};
LiveLook Look() {
    LiveLook look;
    look.display = UiTest_Widget(hDATAP, DATAP_GF)->palette().color(QPalette::Text);
    look.monitor = UiTest_Widget(hMONITORP, MONITORP_GF)->palette().color(QPalette::Text);
    look.bar = UiTest_Widget(hDATAP, DATAP_BAR_CHREF)->palette().color(QPalette::Highlight);
    auto* plot = qobject_cast<QCustomPlot*>(UiTest_Widget(hDATAP, DATAP_CHART_GF));
    look.trace = plot != nullptr ? plot->graph(0)->pen().color() : QColor();
    look.led = QColor(static_cast<QRgb>(PaintedBackground(hDATAP, DATAP_TRIGLED)));
    return look;
}
bool AllGrey(const LiveLook& l) {
    const QColor grey(0x9A, 0x9A, 0x9A);
    return l.display == grey && l.monitor == grey && l.bar == grey && l.trace == grey && l.led == grey;
}
bool NoneGrey(const LiveLook& l) {
    const QColor grey(0x9A, 0x9A, 0x9A);
    const QColor lit(0x00, 0xE0, 0x00);
    return l.display != grey && l.monitor != grey && l.bar != grey && l.trace != grey && l.led == lit;
}

// Values older than a second, or of a lost link, are drawn in grey until the
// next frame comes.
TEST_F(GoTest, OldValuesAndThoseOfALostLinkAreDrawnGrey) {
    Connect(kLinkTcp);
    sensor_->Model().ramParams[sim::P_TRIGGER] = TriggerSelf; // it reports a trigger: TRIG is lit
    NoteLinkConnected("KORVEX-2DEV SIM V4.8");
    SetSource(kSourceGf);
    bool greyWhileRunning = false;
    RunGo([&] {
        if (sensor_->FramesSent() >= 3 && AllGrey(Look())) greyWhileRunning = true;
        return sensor_->FramesSent() >= 10;
    });
    EXPECT_FALSE(greyWhileRunning);
    EXPECT_TRUE(NoneGrey(Look())) << "the last frame has just come";
    const double stopped = Timer();
    while (!AllGrey(Look()) && Timer() - stopped < 10.0)
        PumpEvents(0.02);
    EXPECT_TRUE(AllGrey(Look()));
    EXPECT_GT(Timer() - stopped, kLiveStaleAfterS) << "not before the values are a second old";

    // A new frame draws them in colour again; a lost link greys them at once.
    bool colouredAgain = false;
    const double again = Timer();
    RunGo([&] {
        if (!colouredAgain && NoneGrey(Look())) {
            colouredAgain = true;
            sensor_->CloseClient();
        }
        return Timer() - again > 20.0; // else the time-out ends the run
    });
    EXPECT_TRUE(colouredAgain);
    EXPECT_EQ(LinkState, LINK_LOST);
    EXPECT_TRUE(AllGrey(Look()));
    NoteLinkClosed();
}

} // namespace
