// SPDX-License-Identifier: GPL-3.0-or-later
// Control limits, run rules and alarms of the monitor window against the
// streaming simulated sensor, the parts' GF given by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "link/com232.h"
#include "link/reconnect.h"
#include "live/acquisition.h"
#include "live/chartbuffers.h"
#include "monrec/quality.h"
#include "sensor_fixture.h"
#include "shell/eventlog.h"
#include "ui/panels.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

int PanelVisible(int panel) {
    int v = -1;
    GetPanelAttribute(panel, ATTR_VISIBLE, &v);
    return v;
}

std::string Text(int ctrl) {
    char text[1024] = "";
    GetCtrlVal(hMONITORP, ctrl, text, sizeof text);
    return text;
}

std::set<int> OpenRules() {
    std::set<int> rules;
    for (int i = 0; i < OpenAlarmCount; ++i)
        rules.insert(OpenAlarms[i].rule);
    return rules;
}

// The parts ringed on the trend chart: x (0 the oldest of the window) and GF.
std::vector<std::pair<double, double>> Marks() {
    auto* p = qobject_cast<QCustomPlot*>(UiTest_Widget(hMONITORP, MONITORP_CHART));
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < p->plottableCount(); ++i)
        if (auto* c = qobject_cast<QCPCurve*>(p->plottable(i)))
            for (auto it = c->data()->constBegin(); it != c->data()->constEnd(); ++it)
                out.emplace_back(it->key, it->value);
    return out;
}

// Lines of the event log shown last that contain what.
std::vector<std::string> EventsWith(const char* what) {
    std::vector<std::string> lines;
    for (int i = 0; i < LastEventCount(); ++i)
        if (std::string(LastEvent(i)).find(what) != std::string::npos) lines.push_back(LastEvent(i));
    return lines;
}

class Quality : public SensorTest {
  protected:
    void SetUp() override {
        SensorTest::SetUp();
        for (double& v : GfHistory)
            v = 0.0;
        SetCtrlVal(hMONITORP, MONITORP_SCANS, 10.0);
        for (int& on : RuleEnabled)
            on = 1;
        MonitorSettingsPath[0] = '\0'; // no settings file of the user's is touched
        ReconnectEnabled = 0;
        RunFlag = 0;
        DisplayPanel(hMONITORP);
        HidePanel(hMAINP);
        AcknowledgeAlarms();
    }
    void TearDown() override {
        if (PanelVisible(hMONITORP) == 1) UiTest_PanelEvent(hMONITORP, EVENT_CLOSE);
        SensorTest::TearDown();
    }
    // Teach row 1 and typed limits CL 85, UCL 88, LCL 82: one sigma is 1.0 GF.
    static void Reference(double tol) {
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 1), 85.0);
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(2, 1), tol);
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(3, 1), 10.0);
    }
    static void TypeLimits() {
        SetCtrlVal(hMONITORP, MONITORP_UCL, 88.0);
        SetCtrlVal(hMONITORP, MONITORP_CL, 85.0);
        SetCtrlVal(hMONITORP, MONITORP_LCL, 82.0);
        ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_SETLIMITS), 1);
        ASSERT_EQ(MonitorPhase, 2);
    }
    // RESET, then START with a sensor that streams these parts and no more;
    // STOP once the monitor took them all. loseLink: the sensor closes the
    // connection after the first part; STOP once the link is gone.
    void RunParts(const std::vector<double>& gf, bool loseLink = false) {
        ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_RESET), 1);
        sim::SimOptions o;
        o.streamIntervalMs = 15;
        o.target.noise = 0;
        o.streamGloss = gf;
        StartSensor(o);
        const int32_t parts = loseLink ? 1 : static_cast<int32_t>(gf.size());
        if (loseLink) {
            sensor_->Options().closeAfterFrames = sensor_->FramesSent() + 1;
            // the monitor waits for parts of a lost sensor until STOP
            When([this]() { return TcpHandle == 0 && MonitorPartNo >= 1; },
                 []() { UiTest_Commit(hMONITORP, MONITORP_STOP); });
        } else {
            When([parts]() { return MonitorPartNo >= parts; },
                 []() { UiTest_Commit(hMONITORP, MONITORP_STOP); });
        }
        ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_START), 1);
        When([]() { return true; }, []() {}); // the watch of this run ends here
        ASSERT_EQ(MonitorPartNo, parts);
    }
};

// Each rule with the smallest series that fires it and one just short of it;
// the rule fires at the part that completes its pattern.
TEST_F(Quality, EachRuleFiresAtTheSmallestSeriesAndNotJustShortOfIt) {
    const struct {
        const char* what;
        std::vector<double> gf;
        double tol; // of teach row 1
        int off;    // a rule switched off, or -1
        std::set<int> fired;
    } cases[] = {
        {"above UCL", {88.1}, 10.0, -1, {kRuleBeyond3Sigma}},
        {"below LCL", {81.9}, 10.0, -1, {kRuleBeyond3Sigma}},
        {"on UCL", {88.0}, 10.0, -1, {}},
        {"above UCL, rule off", {88.1}, 10.0, kRuleBeyond3Sigma, {}},
        {"2 of 2 beyond 2 sigma", {87.1, 87.1}, 10.0, -1, {kRule2Of3Beyond2Sigma}},
        {"2 of 3 beyond 2 sigma", {82.9, 85.0, 82.9}, 10.0, -1, {kRule2Of3Beyond2Sigma}},
        {"the second on 2 sigma", {87.1, 87.0}, 10.0, -1, {}},
        {"2 of 4 beyond 2 sigma", {87.1, 85.0, 85.0, 87.1}, 10.0, -1, {}},
        {"2 beyond 2 sigma on both sides", {87.1, 82.9}, 10.0, -1, {}},
        {"4 of 4 beyond 1 sigma", {86.1, 86.1, 86.1, 86.1}, 10.0, -1, {kRule4Of5Beyond1Sigma}},
        {"4 of 5 beyond 1 sigma", {83.9, 83.9, 85.0, 83.9, 83.9}, 10.0, -1, {kRule4Of5Beyond1Sigma}},
        {"the fourth on 1 sigma", {86.1, 86.1, 86.1, 86.0}, 10.0, -1, {}},
        {"4 of 6 beyond 1 sigma", {86.1, 86.1, 85.0, 85.0, 86.1, 86.1}, 10.0, -1, {}},
        {"8 above CL", {85.1, 85.1, 85.1, 85.1, 85.1, 85.1, 85.1, 85.1}, 10.0, -1, {kRule8OnOneSide}},
        {"7 above CL", {85.1, 85.1, 85.1, 85.1, 85.1, 85.1, 85.1}, 10.0, -1, {}},
        {"7 above CL, then on it", {85.1, 85.1, 85.1, 85.1, 85.1, 85.1, 85.1, 85.0}, 10.0, -1, {}},
        {"outside the band", {86.1}, 1.0, -1, {kRuleOutsideBand}},
        {"on the band's edge", {86.0}, 1.0, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reference(c.tol);
        TypeLimits();
        for (int r = 0; r < kRuleCount; ++r)
            ASSERT_EQ(UiTest_UserSetValue(hMONITORP, MONITORP_RULE1 + r, r == c.off ? 0 : 1), 1);
        AcknowledgeAlarms();
        RunParts(c.gf);
        EXPECT_EQ(OpenRules(), c.fired);
        for (int i = 0; i < OpenAlarmCount; ++i)
            EXPECT_EQ(OpenAlarms[i].part, static_cast<int32_t>(c.gf.size())) << "raised by the last part";
        const auto marks = Marks();
        if (c.fired.empty()) {
            EXPECT_TRUE(marks.empty());
        } else {
            ASSERT_EQ(marks.size(), 1u);
            EXPECT_DOUBLE_EQ(marks[0].first, 9.0) << "the newest part of the window";
            EXPECT_NEAR(marks[0].second, c.gf.back(), 1e-9);
        }
        sensor_.reset();
    }
    for (int r = 0; r < kRuleCount; ++r)
        UiTest_UserSetValue(hMONITORP, MONITORP_RULE1 + r, 1);
}

// An alarm is shown with its rule, part and time in words and counted, and
// stays through STOP, RESET, a lost link and a new START until it is
// acknowledged, by the key or the button; raising and acknowledging are logged.
TEST_F(Quality, AnAlarmStaysUntilAcknowledgedAndGoesIntoTheEventLog) {
    std::snprintf(EventLogDir, sizeof EventLogDir, "%s", dir_.path().toUtf8().constData());
    Reference(10.0);
    TypeLimits();
    RunParts({85.0, 88.1});
    ASSERT_EQ(OpenAlarmCount, 1);
    EXPECT_EQ(Text(MONITORP_ALARMCOUNT), "OPEN ALARMS: 1");
    const std::string shown = Text(MONITORP_ALARMS);
    EXPECT_NE(shown.find("part 2 (GF 88.1): 1 PART BEYOND 3 SIGMA"), std::string::npos) << shown;
    EXPECT_NE(shown.find(OpenAlarms[0].time), std::string::npos) << "with its time";
    EXPECT_EQ(std::string(OpenAlarms[0].time).size(), 8u);
    EXPECT_EQ(PaintedBackground(hMONITORP, MONITORP_ALARMCOUNT), 0xFF6060);
    const auto raised =
        EventsWith("Monitor alarm: 1 PART BEYOND 3 SIGMA (OUTSIDE UCL / LCL) at part 2, GF 88.1");
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_EQ(CtrlText(hMAINP, MAINP_STATUSLINE).rfind("Monitor alarm: 1 PART BEYOND 3 SIGMA", 0), 0u)
        << "the main window tells it as well: " << CtrlText(hMAINP, MAINP_STATUSLINE);

    // STOP has ended the run; RESET clears the trend, not the alarm
    ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_RESET), 1);
    EXPECT_EQ(OpenRules(), std::set<int>{kRuleBeyond3Sigma});
    EXPECT_EQ(Text(MONITORP_ALARMCOUNT), "OPEN ALARMS: 1");

    // a link lost in the next run; the same rule firing again counts on the open alarm
    sensor_.reset();
    RunParts({88.2, 85.0, 85.0, 85.0}, true);
    EXPECT_EQ(RunFlag, 0);
    ASSERT_EQ(OpenAlarmCount, 1);
    EXPECT_EQ(OpenAlarms[0].parts, 2);
    EXPECT_EQ(OpenAlarms[0].lastPart, 1);
    EXPECT_NE(Text(MONITORP_ALARMS).find("2 parts, the last part 1 at"), std::string::npos)
        << Text(MONITORP_ALARMS);
    EXPECT_TRUE(EventsWith("Monitor alarm: 1 PART BEYOND 3 SIGMA (OUTSIDE UCL / LCL) at part 1").empty())
        << "the repeat is counted, not logged again";
    UiTest_ClearPopups();

    // F8 acknowledges
    QWidget* win = UiTest_PanelWidget(hMONITORP);
    win->activateWindow();
    QApplication::setActiveWindow(win);
    QTest::keyClick(win, Qt::Key_F8);
    EXPECT_TRUE(PumpEventsUntil([] { return OpenAlarmCount == 0; }));
    EXPECT_EQ(Text(MONITORP_ALARMCOUNT), "OPEN ALARMS: 0");
    EXPECT_EQ(Text(MONITORP_ALARMS), "No open alarm.");
    const auto acknowledged =
        EventsWith("Monitor alarm acknowledged: 1 PART BEYOND 3 SIGMA (OUTSIDE UCL / LCL), raised ");
    ASSERT_EQ(acknowledged.size(), 1u);
    EXPECT_NE(acknowledged[0].find(std::string(" at part 2, 2 parts")), std::string::npos) << acknowledged[0];

    // the button acknowledges as well; the day's file holds every line
    sensor_.reset();
    Reference(1.0);
    RunParts({86.5});
    ASSERT_EQ(OpenRules(), std::set<int>{kRuleOutsideBand});
    ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_ACK), 1);
    EXPECT_EQ(OpenAlarmCount, 0);
    std::string day;
    for (const auto& e : QDir(dir_.path()).entryList({"Events-*.log"}))
        day += ReadFileBytes(dir_.path().toStdString() + "/" + e.toStdString());
    for (const char* line :
         {"Monitor alarm: 1 PART BEYOND 3 SIGMA", "Monitor alarm acknowledged: 1 PART BEYOND",
          "Monitor alarm: PART OUTSIDE GF0 \u00B1 TOL at part 1, GF 86.5",
          "Monitor alarm acknowledged: PART OUTSIDE GF0 \u00B1 TOL"})
        EXPECT_NE(day.find(line), std::string::npos) << line;
    EventLogDir[0] = '\0';
}

// The limits are learnt from the first N parts after START and then frozen;
// the capability of the window needs a window of parts measured since RESET.
TEST_F(Quality, LimitsAreLearntFromTheFirstPartsThenFrozenAndCapabilityFollows) {
    Reference(1.0);
    ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_RELEARN), 1);
    ASSERT_EQ(UiTest_UserSetValue(hMONITORP, MONITORP_LIMITPARTS, 20.0), 1);
    SetCtrlVal(hMONITORP, MONITORP_SCANS, 20.0);
    EXPECT_EQ(Text(MONITORP_PHASE), "PHASE 1: LEARNING 0 OF 20 PARTS");
    // 19 parts: still learning, the window not yet of measured parts
    std::vector<double> gf;
    for (int i = 0; i < 19; ++i)
        gf.push_back(i % 2 ? 85.2 : 85.0);
    RunParts(gf);
    EXPECT_EQ(MonitorPhase, 1);
    EXPECT_EQ(Text(MONITORP_PHASE), "PHASE 1: LEARNING 19 OF 20 PARTS");
    EXPECT_EQ(Text(MONITORP_CAP_N), "TOO FEW PARTS: 19 OF THE 20 OF THE WINDOW");
    EXPECT_EQ(Text(MONITORP_CAP_CP), "\u2013");
    EXPECT_TRUE(OpenRules().empty());

    // A new START learns from its own first 20 parts: 85.0 and 85.2 in turn, then
    // parts 21 and 22 are judged: 85.2 lies within 3 sigma (0.53), 85.7 beyond.
    sensor_.reset();
    gf.push_back(85.2);
    gf.push_back(85.2);
    gf.push_back(85.7);
    RunParts(gf);
    ASSERT_EQ(MonitorPhase, 2);
    EXPECT_EQ(Text(MONITORP_PHASE), "PHASE 2: FROZEN, FROM 20 PARTS");
    EXPECT_NEAR(MonitorLimits.centre, 85.1, 1e-9);
    EXPECT_NEAR(MonitorLimits.meanRange, 0.2, 1e-9);
    const double ucl = 85.1 + 3.0 * 0.2 / 1.128;
    EXPECT_NEAR(MonitorLimits.upper, ucl, 1e-9);
    double shownUcl = 0.0, shownLcl = 0.0;
    GetCtrlVal(hMONITORP, MONITORP_UCL, &shownUcl);
    GetCtrlVal(hMONITORP, MONITORP_LCL, &shownLcl);
    EXPECT_NEAR(shownUcl, ucl, 1e-9);
    EXPECT_NEAR(shownLcl, 85.1 - 3.0 * 0.2 / 1.128, 1e-9);
    EXPECT_EQ(OpenRules(), std::set<int>{kRuleBeyond3Sigma});
    EXPECT_EQ(OpenAlarms[0].part, 22);
    EXPECT_EQ(EventsWith("Monitor limits learnt from 20 parts: CL 85.100, UCL 85.632, LCL 84.568").size(),
              1u);

    // the limits lie on the chart apart from the band, named in its legend
    auto* p = qobject_cast<QCustomPlot*>(UiTest_Widget(hMONITORP, MONITORP_CHART));
    std::vector<double> lines;
    for (int i = 0; i < p->itemCount(); ++i)
        if (auto* l = qobject_cast<QCPItemStraightLine*>(p->item(i)))
            if (l->visible()) lines.push_back(l->point1->coords().y());
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NEAR(lines[0], MonitorLimits.lower, 1e-9);
    EXPECT_NEAR(lines[1], 85.1, 1e-9);
    EXPECT_NEAR(lines[2], ucl, 1e-9);
    // in their own colour and line style, apart from the band, named in the legend
    QCPItemRect* band = nullptr;
    for (int i = 0; i < p->itemCount(); ++i)
        if (auto* r = qobject_cast<QCPItemRect*>(p->item(i))) band = r;
    ASSERT_NE(band, nullptr);
    for (int i = 0; i < p->itemCount(); ++i)
        if (auto* l = qobject_cast<QCPItemStraightLine*>(p->item(i))) {
            EXPECT_NE(l->pen().color().rgb(), band->pen().color().rgb());
            EXPECT_NE(l->pen().color().rgb(), band->brush().color().rgb());
            const bool centre = std::fabs(l->point1->coords().y() - MonitorLimits.centre) < 1e-9;
            EXPECT_EQ(l->pen().style(), centre ? Qt::SolidLine : Qt::DashLine);
        }
    std::vector<std::string> legend;
    for (int i = 0; i < p->legend->itemCount(); ++i)
        legend.push_back(p->legend->item(i)->objectName().toStdString());
    EXPECT_EQ(legend, (std::vector<std::string>{"CL", "UCL / LCL (CL \u00B1 2.66 MR)", "ALARM"}));
    EXPECT_TRUE(p->legend->visible());

    // Capability of the last 20 parts: 85.0 .. 85.2 in turn, then 85.2, 85.2 and
    // 85.7, against 84.0 .. 86.0.
    std::vector<double> window(gf.end() - 20, gf.end());
    double mean = 0.0, mr = 0.0;
    for (size_t i = 0; i < window.size(); ++i) {
        mean += window[i] / 20.0;
        if (i) mr += std::fabs(window[i] - window[i - 1]) / 19.0;
    }
    double ss = 0.0;
    for (double v : window)
        ss += (v - mean) * (v - mean);
    const double sd = std::sqrt(ss / 19.0), within = mr / 1.128;
    char expected[4][16];
    std::snprintf(expected[0], 16, "%.2f", 2.0 / (6.0 * within));
    std::snprintf(expected[1], 16, "%.2f", (86.0 - mean) / (3.0 * within));
    std::snprintf(expected[2], 16, "%.2f", 2.0 / (6.0 * sd));
    std::snprintf(expected[3], 16, "%.2f", (86.0 - mean) / (3.0 * sd));
    EXPECT_EQ(Text(MONITORP_CAP_CP), expected[0]);
    EXPECT_EQ(Text(MONITORP_CAP_CPK), expected[1]);
    EXPECT_EQ(Text(MONITORP_CAP_PP), expected[2]);
    EXPECT_EQ(Text(MONITORP_CAP_PPK), expected[3]);
    EXPECT_EQ(Text(MONITORP_CAP_N), "n = 20 PARTS, BAND 84.00 \u2013 86.00");

    // frozen: a new START keeps the limits
    sensor_.reset();
    RunParts({85.1, 85.1});
    EXPECT_EQ(MonitorPhase, 2);
    EXPECT_NEAR(MonitorLimits.upper, ucl, 1e-9);
    ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_RELEARN), 1);
    EXPECT_EQ(MonitorPhase, 1);
    EXPECT_EQ(Text(MONITORP_PHASE), "PHASE 1: LEARNING 0 OF 20 PARTS");
    AcknowledgeAlarms();
}

} // namespace
