// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window's update and reset on the loaded panels.
#include <gtest/gtest.h>

#include <cmath>
#include <qcustomplot.h>

#include "app_fixture.h"
#include "live/chartbuffers.h"
#include "live/dataframe.h"
#include "monrec/monitor.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

double Value(int ctrl) {
    double v = -1.0;
    GetCtrlVal(hMONITORP, ctrl, &v);
    return v;
}

// The colour the field shows, from its pixels.
int Background(int ctrl) {
    return PaintedBackground(hMONITORP, ctrl);
}

// The values the trend chart shows, oldest first.
std::vector<double> Trend() {
    auto* p = qobject_cast<QCustomPlot*>(UiTest_Widget(hMONITORP, MONITORP_CHART));
    std::vector<double> out;
    for (auto it = p->graph(0)->data()->constBegin(); it != p->graph(0)->data()->constEnd(); ++it)
        out.push_back(it->value);
    return out;
}

class MonitorPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsurePanelsLoaded());
        // Teach row 1 (vector 0): GF 12, GF TOL 1, PP TOL 0.5.
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 1), 12.0);
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(2, 1), 1.0);
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(3, 1), 0.5);
        for (double& v : GfHistory)
            v = 0.0;
        MeasuredValues = MeasuredFrame{};
    }
    static void History(std::initializer_list<double> last) {
        int i = kGfHistoryLen - static_cast<int>(last.size());
        for (double v : last)
            GfHistory[i++] = v;
    }
};

TEST_F(MonitorPanel, UpdateShowsTheStatisticsOfTheLastNValues) {
    SetCtrlVal(hMONITORP, MONITORP_SCANS, 5.0);
    History({10.0, 11.0, 12.0, 13.0, 14.0});
    MeasuredValues.gf = 14.0;
    MeasuredValues.pp = 0.5; // equal to PP TOL: good
    UpdateMonitor();

    EXPECT_DOUBLE_EQ(Value(MONITORP_GF), 14.0);
    EXPECT_DOUBLE_EQ(Value(MONITORP_PP), 0.5);
    EXPECT_DOUBLE_EQ(Value(MONITORP_GFTREND), 12.0);
    EXPECT_NEAR(Value(MONITORP_STDDEV), 1.5811388, 1e-6);
    EXPECT_DOUBLE_EQ(Value(MONITORP_BAD), 40.0);
    EXPECT_EQ(Background(MONITORP_GF), VAL_RED);
    EXPECT_EQ(Background(MONITORP_PP), VAL_GREEN);
    EXPECT_EQ(Background(MONITORP_GFTREND), VAL_GREEN);

    int mode = -1;
    double low = 0.0, high = 0.0;
    GetAxisScalingMode(hMONITORP, MONITORP_CHART, VAL_LEFT_YAXIS, &mode, &low, &high);
    EXPECT_EQ(mode, VAL_MANUAL);
    EXPECT_DOUBLE_EQ(low, 9.0);
    EXPECT_DOUBLE_EQ(high, 15.0);
    int pps = 0;
    GetCtrlAttribute(hMONITORP, MONITORP_CHART, ATTR_POINTS_PER_SCREEN, &pps);
    EXPECT_EQ(pps, 5);
    EXPECT_EQ(Trend(), (std::vector<double>{10.0, 11.0, 12.0, 13.0, 14.0}));
}

TEST_F(MonitorPanel, ColoursFollowTheWidenedBand) {
    SetCtrlVal(hMONITORP, MONITORP_SCANS, 1.0);
    struct {
        double gf, pp;
        int gfColour, ppColour;
    } const cases[] = {
        {13.0005, 0.5, VAL_GREEN, VAL_GREEN},
        {13.002, 0.6, VAL_RED, VAL_RED},
        {10.9995, 0.0, VAL_GREEN, VAL_GREEN},
        {10.998, 0.5, VAL_RED, VAL_GREEN},
    };
    for (const auto& c : cases) {
        History({c.gf});
        MeasuredValues.gf = c.gf;
        MeasuredValues.pp = c.pp;
        UpdateMonitor();
        EXPECT_EQ(Background(MONITORP_GF), c.gfColour) << c.gf;
        EXPECT_EQ(Background(MONITORP_GFTREND), c.gfColour) << c.gf; // the mean of one value is the value
        EXPECT_EQ(Background(MONITORP_PP), c.ppColour) << c.pp;
        EXPECT_EQ(Value(MONITORP_BAD), c.gfColour == VAL_GREEN ? 0.0 : 100.0) << c.gf;
        EXPECT_EQ(Value(MONITORP_STDDEV), 0.0) << "one value has no spread";
    }
}

// With n = 1 the trend shows its one value; behind it lies the band of teach row 1.
TEST_F(MonitorPanel, OneScanDrawsItsValueOverTheToleranceBand) {
    SetCtrlVal(hMONITORP, MONITORP_SCANS, 1.0);
    History({40.0});
    MeasuredValues.gf = 40.0;
    UpdateMonitor();
    auto* p = qobject_cast<QCustomPlot*>(UiTest_Widget(hMONITORP, MONITORP_CHART));
    int pps = 0;
    GetCtrlAttribute(hMONITORP, MONITORP_CHART, ATTR_POINTS_PER_SCREEN, &pps);
    EXPECT_EQ(pps, 1);
    EXPECT_EQ(Trend(), (std::vector<double>{40.0}));
    EXPECT_EQ(p->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssDisc) << "one point is drawn";
    const double key = p->graph(0)->data()->constBegin()->key;
    EXPECT_TRUE(p->xAxis->range().contains(key));

    QCPItemRect* band = nullptr;
    for (int i = 0; i < p->itemCount(); ++i)
        if (auto* r = qobject_cast<QCPItemRect*>(p->item(i))) band = r;
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->visible());
    EXPECT_DOUBLE_EQ(band->topLeft->coords().y(), 13.0);
    EXPECT_DOUBLE_EQ(band->bottomRight->coords().y(), 11.0);
    EXPECT_EQ(band->layer()->name(), "grid") << "under the trend";
}

// The axis follows the window's values (min - 1, not below 0, to max + 1), however
// far the band lies; a band wholly outside is marked at that edge with its limits.
TEST_F(MonitorPanel, AxisFollowsTheValuesAndMarksABandOutsideIt) {
    auto* p = qobject_cast<QCustomPlot*>(UiTest_Widget(hMONITORP, MONITORP_CHART));
    SetCtrlVal(hMONITORP, MONITORP_SCANS, 3.0);
    const struct {
        double a, b, c;  // the last three GF
        double gf0, tol; // teach row 1
        double low, high;
        const char* mark; // "" when the band is in sight
    } cases[] = {
        {10.0, 11.0, 14.0, 12.0, 1.0, 9.0, 15.0, ""},
        {40.0, 41.0, 40.5, 150.0, 2.0, 39.0, 42.0, "\u25B2 TOLERANCE BAND ABOVE: 148.0 \u2013 152.0"},
        {140.0, 141.0, 142.0, 12.0, 1.0, 139.0, 143.0, "\u25BC TOLERANCE BAND BELOW: 11.0 \u2013 13.0"},
        {0.4, 1.0, 2.0, 100.0, 5.0, 0.0, 3.0, "\u25B2 TOLERANCE BAND ABOVE: 95.0 \u2013 105.0"},
        {14.5, 15.0, 16.0, 12.0, 2.0, 13.5, 17.0, ""}, // the band reaches into the axis
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 1), c.gf0);
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(2, 1), c.tol);
        History({c.a, c.b, c.c});
        MeasuredValues.gf = c.c;
        UpdateMonitor();
        double low = 0.0, high = 0.0;
        int mode = -1;
        GetAxisScalingMode(hMONITORP, MONITORP_CHART, VAL_LEFT_YAXIS, &mode, &low, &high);
        EXPECT_DOUBLE_EQ(low, c.low);
        EXPECT_DOUBLE_EQ(high, c.high);
        EXPECT_DOUBLE_EQ(p->yAxis->range().lower, c.low) << "the chart shows the axis";
        QCPItemText* mark = nullptr;
        for (int i = 0; i < p->itemCount(); ++i)
            if (auto* t = qobject_cast<QCPItemText*>(p->item(i))) mark = t;
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->visible(), c.mark[0] != '\0');
        if (mark->visible()) {
            EXPECT_EQ(mark->text(), QString::fromUtf8(c.mark));
            const bool above = mark->text().contains(QStringLiteral("ABOVE"));
            EXPECT_DOUBLE_EQ(mark->position->coords().y(), above ? 0.0 : 1.0) << "at the edge of the band";
        }
    }
}

TEST_F(MonitorPanel, ResetClearsHistoryChartAndDisplays) {
    SetCtrlVal(hMONITORP, MONITORP_SCANS, 100.0);
    History({20.0, 21.0});
    MeasuredValues.gf = 21.0;
    UpdateMonitor();
    const double badBefore = Value(MONITORP_BAD);

    ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_RESET), 1);
    for (double v : GfHistory)
        ASSERT_EQ(v, 0.0);
    for (int ctrl : {MONITORP_GF, MONITORP_PP, MONITORP_GFTREND, MONITORP_STDDEV})
        EXPECT_EQ(Value(ctrl), 0.0);
    for (int ctrl : {MONITORP_GF, MONITORP_PP, MONITORP_GFTREND})
        EXPECT_EQ(Background(ctrl), VAL_GREEN);
    EXPECT_EQ(Value(MONITORP_BAD), badBefore) << "kept until the next update";
    int mode = -1;
    double low = -1.0, high = 0.0;
    GetAxisScalingMode(hMONITORP, MONITORP_CHART, VAL_LEFT_YAXIS, &mode, &low, &high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 200.0);
    std::vector<double> trend = Trend();
    ASSERT_EQ(trend.size(), 100u);
    for (double v : trend)
        EXPECT_EQ(v, 0.0);

    // One frame after the reset: the window is 99 zeros and the new value.
    History({12.0});
    MeasuredValues.gf = 12.0;
    UpdateMonitor();
    EXPECT_NEAR(Value(MONITORP_GFTREND), 0.12, 1e-12);
    EXPECT_DOUBLE_EQ(Value(MONITORP_BAD), 99.0);
}

} // namespace
