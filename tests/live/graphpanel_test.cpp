// SPDX-License-Identifier: GPL-3.0-or-later
// The graph panel: each sample continues one line per colour, SIGNAL.
#include <gtest/gtest.h>

#include <cmath>
#include <qcustomplot.h>

#include "app_fixture.h"
#include "live/dataframe.h"
#include "live/graphpanel.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

const int kGraphs[kGraphSignals] = {GRAPHP_GRAPH_CHREF, GRAPHP_GRAPH_CHDIR, GRAPHP_GRAPH_CHDIF,
                                    GRAPHP_GRAPH_NORM,  GRAPHP_GRAPH_INT,   GRAPHP_GRAPH_GF,
                                    GRAPHP_GRAPH_TEMP};

QCustomPlot* Plot(int graph) {
    return qobject_cast<QCustomPlot*>(UiTest_Widget(hGRAPHP, graph));
}

// The drawn points of a graph as (x, y), NaN gaps between plots left out.
std::vector<std::pair<double, double>> Points(int graph) {
    std::vector<std::pair<double, double>> out;
    QCustomPlot* p = Plot(graph);
    for (int i = 0; i < p->plottableCount(); ++i) {
        auto* line = qobject_cast<QCPGraph*>(p->plottable(i));
        if (line == nullptr) continue;
        for (auto it = line->data()->constBegin(); it != line->data()->constEnd(); ++it)
            if (!std::isnan(it->value)) out.emplace_back(it->key, it->value);
    }
    return out;
}

void Sample(uint16_t norm, double gf) {
    MeasuredValues.norm = norm;
    MeasuredValues.gf = gf;
    AppendGraphSample();
}

class GraphPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsurePanelsLoaded());
        MeasuredValues = MeasuredFrame{};
        ClearGraphPanel();
    }
};

TEST_F(GraphPanel, FirstSampleDrawsAPointAtZeroTheSecondALineFromZeroToOne) {
    MeasuredValues.norm = 500; // the value at the clear is not the start of the first line
    ClearGraphPanel();
    Sample(600, 12.5);
    using P = std::pair<double, double>;
    EXPECT_EQ(Points(GRAPHP_GRAPH_NORM), (std::vector<P>{{0, 600}, {0, 600}}));
    Sample(650, 13.0);
    // the line goes on from the point, no gap between them
    EXPECT_EQ(Points(GRAPHP_GRAPH_NORM), (std::vector<P>{{0, 600}, {0, 600}, {1, 650}}));
    EXPECT_EQ(Points(GRAPHP_GRAPH_GF), (std::vector<P>{{0, 12.5}, {0, 12.5}, {1, 13.0}}));
    EXPECT_EQ(Plot(GRAPHP_GRAPH_NORM)->graph(0)->dataCount(), 3);
    double gf = 0.0;
    GetCtrlVal(hGRAPHP, GRAPHP_GF, &gf);
    EXPECT_EQ(gf, 13.0);
    EXPECT_EQ(GraphSampleCounter, 2);
}

TEST_F(GraphPanel, EveryGraphGetsEverySampleInOneSampledLineOfItsColour) {
    for (int i = 0; i < 50; ++i)
        Sample(static_cast<uint16_t>(i), i / 10.0);
    const int colours[kGraphSignals] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF8000, 0x008080, 0x00FF00, 0x008080};
    for (int s = 0; s < kGraphSignals; ++s) {
        QCustomPlot* p = Plot(kGraphs[s]);
        ASSERT_EQ(p->plottableCount(), 1) << "graph " << s;
        QColor c = p->plottable(0)->pen().color();
        EXPECT_EQ(static_cast<int>(c.rgb() & 0xFFFFFF), colours[s]) << "graph " << s;
        // one data set: the first point twice, then one point per sample, drawn sampled
        ASSERT_NE(p->graph(0), nullptr) << "graph " << s;
        EXPECT_TRUE(p->graph(0)->adaptiveSampling()) << "graph " << s;
        EXPECT_EQ(p->graph(0)->dataCount(), 51) << "graph " << s;
        EXPECT_EQ(Points(kGraphs[s]).size(), 51u) << "graph " << s;
    }
    // A clear starts over.
    ClearGraphPanel();
    EXPECT_TRUE(Points(GRAPHP_GRAPH_NORM).empty());
}

TEST_F(GraphPanel, TheXAxisGrowsSoTheWholeRecordStaysInView) {
    for (int i = 0; i < 150; ++i)
        Sample(100, 1.0);
    QCustomPlot* p = Plot(GRAPHP_GRAPH_GF);
    EXPECT_GE(p->xAxis->range().upper, 149.0);
    EXPECT_EQ(p->xAxis->range().lower, 0.0);
    ClearGraphPanel();
    EXPECT_EQ(p->xAxis->range().upper, 100.0);
}

// The Y axes follow the record, so values above the fixed range stay in view;
// a double click gives the fixed ranges back, another follows again.
TEST_F(GraphPanel, YAxesFollowTheRecordAndADoubleClickFixesThem) {
    GraphYFollows = 1;
    ClearGraphPanel();
    for (double gf : {250.0, 320.0, 280.0})
        Sample(1500, gf);
    QCustomPlot* gfPlot = Plot(GRAPHP_GRAPH_GF);
    EXPECT_LE(gfPlot->yAxis->range().lower, 250.0);
    EXPECT_GE(gfPlot->yAxis->range().upper, 320.0);
    EXPECT_GT(gfPlot->yAxis->range().lower, 200.0) << "the axis spans the values, not 0..";
    EXPECT_GE(Plot(GRAPHP_GRAPH_NORM)->yAxis->range().upper, 1500.0) << "above NORM's fixed 1000";

    DisplayPanel(hGRAPHP);
    SetCtrlVal(hGRAPHP, GRAPHP_SIGNAL, 5);
    SelectGraphSignal();
    ASSERT_EQ(UiTest_Event(hGRAPHP, GRAPHP_GRAPH_GF, EVENT_LEFT_DOUBLE_CLICK), 1);
    EXPECT_EQ(GraphYFollows, 0);
    EXPECT_DOUBLE_EQ(gfPlot->yAxis->range().lower, 0.0);
    EXPECT_DOUBLE_EQ(gfPlot->yAxis->range().upper, 200.0);
    EXPECT_DOUBLE_EQ(Plot(GRAPHP_GRAPH_TEMP)->yAxis->range().upper, 100.0);
    ASSERT_EQ(UiTest_Event(hGRAPHP, GRAPHP_GRAPH_GF, EVENT_LEFT_DOUBLE_CLICK), 1);
    EXPECT_EQ(GraphYFollows, 1);
    EXPECT_GE(gfPlot->yAxis->range().upper, 320.0);
    HidePanel(hGRAPHP);
    SetCtrlVal(hGRAPHP, GRAPHP_SIGNAL, 0);
    SelectGraphSignal();
}

TEST_F(GraphPanel, SignalShowsOneGraphAndUnknownValuesShowChRef) {
    struct {
        int signal;
        int shown;
    } const cases[] = {{5, 5}, {3, 3}, {0, 0}, {6, 6}};
    for (const auto& c : cases) {
        ASSERT_EQ(UiTest_UserSetValue(hGRAPHP, GRAPHP_SIGNAL, c.signal), 1);
        for (int s = 0; s < kGraphSignals; ++s) {
            int visible = -1;
            GetCtrlAttribute(hGRAPHP, kGraphs[s], ATTR_VISIBLE, &visible);
            EXPECT_EQ(visible, s == c.shown ? 1 : 0) << "signal " << c.signal << " graph " << s;
        }
    }
}

TEST_F(GraphPanel, ShowAndCloseSwapItWithTheDataPanel) {
    auto visible = [](int panel) {
        int v = -1;
        GetPanelAttribute(panel, ATTR_VISIBLE, &v);
        return v;
    };
    DisplayPanel(hDATAP);
    DisplayPanel(hCALIBP3);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_SHOWGRAPH), 1);
    EXPECT_EQ(visible(hGRAPHP), 1);
    EXPECT_EQ(visible(hDATAP), 0);
    EXPECT_EQ(visible(hCALIBP3), 0);
    ASSERT_EQ(UiTest_Commit(hGRAPHP, GRAPHP_CLOSE), 1);
    EXPECT_EQ(visible(hGRAPHP), 0);
    EXPECT_EQ(visible(hDATAP), 1);
}

TEST_F(GraphPanel, ManySegmentsStayCheapToAdd) {
    // Adding a segment must not slow down as the record grows (drawing is the
    // chart's business and happens once per event pass).
    const int samples = 20000;
    double start = Timer();
    for (int i = 0; i < samples; ++i)
        Sample(static_cast<uint16_t>(i % 1000), (i % 500) / 10.0);
    ProcessSystemEvents();
    double perSample = (Timer() - start) / samples;
    RecordProperty("ms_per_sample", std::to_string(perSample * 1000.0));
    // Ten times what it costs here, for a loaded two-core machine: a cost that
    // grows with the record is soon far above it. The figure is bench_graph_panel's.
    EXPECT_LT(perSample, 0.02) << "seconds per sample of seven graphs";
}

} // namespace
