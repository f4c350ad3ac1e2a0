// SPDX-License-Identifier: GPL-3.0-or-later
// The chart of the selected SOURCE: fixed or zoomed Y axis, the clicks, switching SOURCE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "live/acquisition.h"
#include "live/source.h"
#include "live_fixture.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

#include <qcustomplot.h>

#include <string>
#include <vector>

namespace {

using PlotTest = LivePanels;

void FillGf(double smallest, double largest) {
    for (int i = 0; i < kChartBufferLen; ++i)
        GfChartBuffer[i] = (smallest + largest) / 2;
    GfChartBuffer[1] = largest; // an upper band limit
    GfChartBuffer[299] = smallest;
    BufferedFramesCame();
}

std::vector<std::string> Legend(int chart) {
    auto* p = qobject_cast<QCustomPlot*>(UiTest_Widget(hDATAP, chart));
    std::vector<std::string> names;
    if (!p->legend->visible()) return names;
    for (int i = 0; i < p->legend->itemCount(); ++i)
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(p->legend->item(i)))
            names.push_back(item->plottable()->name().toStdString());
    return names;
}

// The legend names what the chart draws: not a limit beyond its axis, nor a hidden trace.
TEST_F(PlotTest, LegendNamesOnlyTheLinesDrawn) {
    SetSource(kSourceGf);
    UpdateSourceView();
    SignalAutoZoom = 0; // the fixed axis, 0 to 200
    for (int i = 0; i < kChartBufferLen; i += 3) {
        GfChartBuffer[i] = 50.0;
        GfChartBuffer[i + 1] = 500.0; // UPPER LIMIT above the axis
        GfChartBuffer[i + 2] = 40.0;
    }
    BufferedFramesCame();
    PlotSelectedSignal();
    EXPECT_EQ(Legend(DATAP_CHART_GF), (std::vector<std::string>{"GF", "LOWER LIMIT"}));
    SetTraceAttribute(hDATAP, DATAP_CHART_GF, 3, ATTR_TRACE_VISIBLE, 0);
    EXPECT_EQ(Legend(DATAP_CHART_GF), (std::vector<std::string>{"GF"}));
    SetTraceAttribute(hDATAP, DATAP_CHART_GF, 3, ATTR_TRACE_VISIBLE, 1);
    for (int i = 1; i < kChartBufferLen; i += 3)
        GfChartBuffer[i] = 60.0;
    PlotSelectedSignal();
    EXPECT_EQ(Legend(DATAP_CHART_GF), (std::vector<std::string>{"GF", "UPPER LIMIT", "LOWER LIMIT"}));
}

// Until the buffer is full, the chart draws the frames that came and nothing in
// the part not yet filled: no line falls to 0 there.
TEST_F(PlotTest, ChartDrawsOnlyTheFramesThatCame) {
    SetSource(kSourceNorm);
    UpdateSourceView();
    for (uint16_t norm : {812, 820, 830}) {
        uint16_t f[11] = {};
        f[3] = norm;
        DecodeWords(f);
        ShowDataFrame();
        PlotSelectedSignal();
    }
    for (int trace = 0; trace < 3; ++trace) {
        SCOPED_TRACE(trace);
        const std::vector<double> v = TraceValues(DATAP_CHART_NORM, trace);
        ASSERT_EQ(v.size(), 101u);
        std::vector<double> drawn;
        for (size_t i = 1; i < v.size(); ++i) { // after the newest point of the plot before, at the left edge
            if (!std::isnan(v[i])) drawn.push_back(v[i]);
        }
        ASSERT_EQ(drawn.size(), 3u) << "the three frames, no values for the frames that did not come";
        if (trace == 0) {
            EXPECT_EQ(drawn, (std::vector<double>{812, 820, 830}));
        }
    }
}

// The legend lies beside the axis rect, not over it, at the chart's sizes on the
// smallest and a large screen and at a small one: the newest values at the
// right-hand end stay in sight. Its names and the EXPORT button do not meet.
TEST_F(PlotTest, LegendLiesOffTheData) {
    const struct {
        int source, chart;
    } charts[] = {{kSourceNorm, DATAP_CHART_NORM},
                  {kSourceInt, DATAP_CHART_INT},
                  {kSourceGf, DATAP_CHART_GF},
                  {kSourceRaw, DATAP_CHART_RAW}};
    const QSize sizes[] = {{686, 502}, {1240, 814}, {420, 300}};
    for (const auto& c : charts) {
        SetSource(c.source);
        UpdateSourceView();
        BufferedFramesCame();
        PlotSelectedSignal();
        auto* plot = static_cast<QCustomPlot*>(UiTest_Widget(hDATAP, c.chart));
        for (const QSize& size : sizes) {
            SCOPED_TRACE(plot->objectName().toStdString() + " at " + std::to_string(size.width()));
            plot->resize(size);
            plot->grab(); // laid out as drawn
            ASSERT_TRUE(plot->legend->visible());
            const QRect legend = plot->legend->outerRect();
            const QRect data = plot->axisRect()->rect();
            EXPECT_FALSE(legend.intersects(data)) << "legend over the data";
            EXPECT_TRUE(plot->rect().contains(legend)) << "legend cut off";
            auto* button = plot->findChild<QWidget*>("korvexExport");
            ASSERT_NE(button, nullptr);
            QRect names;
            for (int i = 0; i < plot->legend->itemCount(); ++i)
                names |= plot->legend->item(i)->outerRect();
            EXPECT_FALSE(names.intersects(button->geometry())) << "names under the EXPORT button";
        }
    }
}

TEST_F(PlotTest, FixedRangesAtStart) {
    const struct {
        int source, chart;
        double top;
    } cases[] = {{kSourceNorm, DATAP_CHART_NORM, 1000},
                 {kSourceInt, DATAP_CHART_INT, 4096},
                 {kSourceGf, DATAP_CHART_GF, 200},
                 {kSourceRaw, DATAP_CHART_RAW, 4096}};
    for (const auto& c : cases) {
        SetSource(c.source);
        PlotSelectedSignal();
        double lo, hi;
        ChartYRange(hDATAP, c.chart, &lo, &hi);
        EXPECT_DOUBLE_EQ(lo, 0.0) << c.source;
        EXPECT_DOUBLE_EQ(hi, c.top) << c.source;
        int pps = 0;
        GetCtrlAttribute(hDATAP, c.chart, ATTR_POINTS_PER_SCREEN, &pps);
        EXPECT_EQ(pps, 101);
    }
}

TEST_F(PlotTest, DoubleClickZoomsFromTheNextFrameAndClickFixes) {
    SetSource(kSourceGf);
    UpdateSourceView();
    FillGf(12.0, 14.5);
    PlotSelectedSignal();

    ASSERT_EQ(UiTest_Event(hDATAP, DATAP_CHART_GF, EVENT_LEFT_DOUBLE_CLICK), 1);
    EXPECT_EQ(SignalAutoZoom, 1);
    double lo, hi;
    ChartYRange(hDATAP, DATAP_CHART_GF, &lo, &hi);
    EXPECT_DOUBLE_EQ(hi, 200.0) << "nothing is redrawn by the click itself";

    PlotSelectedSignal();
    ChartYRange(hDATAP, DATAP_CHART_GF, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, 9.0);
    EXPECT_DOUBLE_EQ(hi, 17.5);

    ASSERT_EQ(UiTest_Event(hDATAP, DATAP_CHART_GF, EVENT_LEFT_CLICK), 1);
    EXPECT_EQ(SignalAutoZoom, 0);
    PlotSelectedSignal();
    ChartYRange(hDATAP, DATAP_CHART_GF, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, 0.0);
    EXPECT_DOUBLE_EQ(hi, 200.0);
}

TEST_F(PlotTest, ZoomIsSharedByAllSignalCharts) {
    SetSource(kSourceRaw);
    UpdateSourceView();
    ASSERT_EQ(UiTest_Event(hDATAP, DATAP_CHART_RAW, EVENT_LEFT_DOUBLE_CLICK), 1);
    SetSource(kSourceNorm);
    UpdateSourceView();
    for (int i = 0; i < kChartBufferLen; ++i)
        NormChartBuffer[i] = 5 + i % 7; // smallest 5
    BufferedFramesCame();
    PlotSelectedSignal();
    double lo, hi;
    ChartYRange(hDATAP, DATAP_CHART_NORM, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, 0.0) << "not -10";
    EXPECT_DOUBLE_EQ(hi, 11.0 + 15.0);
}

TEST_F(PlotTest, NewlySelectedChartShowsFramesReceivedWhileHidden) {
    SetSource(kSourceNorm);
    for (int k = 1; k <= 5; ++k) {
        uint16_t f[11] = {static_cast<uint16_t>(100 * k)}; // CH_REF
        DecodeWords(f);
        ShowDataFrame();
        PlotSelectedSignal();
    }
    EXPECT_TRUE(TraceValues(DATAP_CHART_RAW, 0).empty()) << "only the selected chart is plotted";

    SetSource(kSourceRaw);
    ShowDataFrame(); // frame 6 repeats CH_REF 500
    PlotSelectedSignal();
    std::vector<double> v = TraceValues(DATAP_CHART_RAW, 0);
    ASSERT_EQ(v.size(), 100u);
    const double last[6] = {100, 200, 300, 400, 500, 500};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[94 + i], last[i]) << i;
}

TEST_F(PlotTest, ChartShowsTheLastHundredFramesAfterManyPlots) {
    SetSource(kSourceGf);
    for (int k = 1; k <= 250; ++k) {
        uint16_t f[11] = {};
        f[5] = static_cast<uint16_t>(k); // GF k/10
        DecodeWords(f);
        ShowDataFrame();
        PlotSelectedSignal();
    }
    std::vector<double> v = TraceValues(DATAP_CHART_GF, 0);
    // 101 points per screen: the last 100 frames and the newest point of the plot before.
    ASSERT_EQ(v.size(), 101u);
    EXPECT_DOUBLE_EQ(v[0], 24.9); // newest of the plot before
    for (int i = 0; i < 100; ++i)
        ASSERT_DOUBLE_EQ(v[1 + i], (151 + i) / 10.0) << i;
}

TEST_F(PlotTest, RightClickOnAChartShowsItsHelpAndKeepsTheZoom) {
    SetSource(kSourceGf);
    UpdateSourceView();
    SignalAutoZoom = 1;
    ASSERT_EQ(UiTest_Event(hDATAP, DATAP_CHART_GF, EVENT_RIGHT_CLICK), 1);
    EXPECT_EQ(SignalAutoZoom, 1);
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].title, "INFO!");
    EXPECT_NE(UiTest_Popups()[0].text.find("GLOSSY FACTOR"), std::string::npos);
}

// The x axis follows the frames: in frames until their times are known, then in
// seconds from the median gap between them, the newest frame at the right edge as 0.
TEST_F(PlotTest, XAxisLabelsFollowTheFrames) {
    SetSource(kSourceGf);
    UpdateSourceView();
    auto* plot = static_cast<QCustomPlot*>(UiTest_Widget(hDATAP, DATAP_CHART_GF));
    const struct {
        double gapS; // between frames; below 0: times unknown
        const char* name;
        const char* left; // label at the left edge
    } cases[] = {{-1.0, "FRAMES", "-100"}, {0.05, "TIME [s]", "-5"}, {0.0121, "TIME [s]", "-1.2"}};
    for (const auto& c : cases) {
        for (int i = 0; i < kChartFrames; ++i)
            ChartFrameTimes[i] = c.gapS < 0 ? -1.0 : 100.0 + i * c.gapS;
        if (c.gapS > 0) ChartFrameTimes[10] = ChartFrameTimes[9] + 3600.0; // a pause is no frame time
        for (int i = 11; c.gapS > 0 && i < kChartFrames; ++i)
            ChartFrameTimes[i] = ChartFrameTimes[10] + (i - 10) * c.gapS;
        PlotSelectedSignal();
        plot->replot(QCustomPlot::rpImmediateRefresh);
        EXPECT_EQ(plot->xAxis->label().toStdString(), c.name);
        const QStringList labels = plot->xAxis->tickVectorLabels();
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.first().toStdString(), c.left) << c.gapS;
        EXPECT_DOUBLE_EQ(labels.last().toDouble(), 0.0) << c.gapS;
        EXPECT_DOUBLE_EQ(plot->xAxis->tickVector().last(), plot->xAxis->range().upper);
    }
    for (double& t : ChartFrameTimes)
        t = -1.0;
}

TEST_F(PlotTest, EveryShownFrameNotesItsTime) {
    for (double& t : ChartFrameTimes)
        t = -1.0;
    EXPECT_DOUBLE_EQ(ChartFramePeriod(), 0.0);
    uint16_t f[11] = {};
    DecodeWords(f);
    const double before = Timer();
    ShowDataFrame();
    ShowDataFrame();
    const double after = Timer();
    const double first = ChartFrameTimes[kChartFrames - 2];
    const double second = ChartFrameTimes[kChartFrames - 1];
    EXPECT_EQ(ChartFrameTimes[kChartFrames - 3], -1.0) << "two frames, two times";
    EXPECT_GE(first, before);
    EXPECT_GE(second, first);
    EXPECT_LE(second, after);
    EXPECT_DOUBLE_EQ(ChartFramePeriod(), second - first) << "the one gap there is";
    for (double& t : ChartFrameTimes)
        t = -1.0;
}

// The period is the median gap between the frames known: a pause between two
// runs or one late frame does not stretch it.
TEST_F(PlotTest, FramePeriodIsTheMedianGap) {
    const struct {
        const char* name;
        std::vector<double> times; // the newest last
        double period;
    } cases[] = {
        {"none", {}, 0.0},
        {"one frame", {5.0}, 0.0},
        {"steady", {1.0, 1.1, 1.2, 1.3}, 0.1},
        {"a pause between runs", {1.0, 1.2, 1.4, 3601.4, 3601.6, 3601.8}, 0.2},
        {"one late frame", {0.0, 0.05, 0.10, 2.10, 2.15}, 0.05},
        {"a clock that went back", {10.0, 10.5, 2.0, 2.5, 3.0}, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (double& t : ChartFrameTimes)
            t = -1.0;
        std::copy(c.times.begin(), c.times.end(), ChartFrameTimes + kChartFrames - c.times.size());
        EXPECT_NEAR(ChartFramePeriod(), c.period, 1e-9);
    }
    for (double& t : ChartFrameTimes)
        t = -1.0;
}

} // namespace
