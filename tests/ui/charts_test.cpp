// SPDX-License-Identifier: GPL-3.0-or-later
// Strip charts keep one screen per trace; graphs stay fast with many segments.
#include "ui_fixture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QProgressBar>
#include <QScreen>
#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

static QCustomPlot* Plot(int p, int c) {
    return static_cast<QCustomPlot*>(UiTest_Widget(p, c));
}

TEST_F(UiTest, StripChartKeepsPointsPerScreenOfEachInterleavedTrace) {
    int p = LoadTestPanel();
    QCustomPlot* plot = Plot(p, TESTP_STRIP);
    ASSERT_EQ(plot->graphCount(), 3);
    int traces = 0;
    GetCtrlAttribute(p, TESTP_STRIP, ATTR_NUM_TRACES, &traces);
    EXPECT_EQ(traces, 3);
    // default colours differ
    EXPECT_NE(plot->graph(0)->pen().color(), plot->graph(1)->pen().color());
    EXPECT_NE(plot->graph(1)->pen().color(), plot->graph(2)->pen().color());

    // As the live display does: every frame plots a buffer of 300 (100 steps of 3 traces).
    double buf[300];
    for (int frame = 0; frame < 500; frame++) {
        for (int s = 0; s < 100; s++) {
            buf[3 * s] = frame * 100 + s; // value
            buf[3 * s + 1] = 1000 + s;    // upper limit
            buf[3 * s + 2] = -1000 - s;   // lower limit
        }
        ASSERT_EQ(PlotStripChart(p, TESTP_STRIP, buf, 300, 0, 0, VAL_DOUBLE), 0);
        for (int t = 0; t < 3; t++) {
            ASSERT_LE(plot->graph(t)->data()->size(), 101) << "frame " << frame;
        }
    }
    // the newest 101 steps are kept, in order, with their own trace's values
    auto d0 = plot->graph(0)->data();
    ASSERT_EQ(d0->size(), 101);
    EXPECT_EQ((d0->constEnd() - 1)->value, 499 * 100 + 99);
    EXPECT_EQ(d0->constBegin()->value, 499 * 100 - 1);
    EXPECT_EQ((plot->graph(1)->data()->constEnd() - 1)->value, 1099);
    EXPECT_EQ((plot->graph(2)->data()->constEnd() - 1)->value, -1099);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper - plot->xAxis->range().lower, 100.0);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, (d0->constEnd() - 1)->key);

    // skip and start pick every other element
    ClearStripChart(p, TESTP_STRIP);
    SetCtrlAttribute(p, TESTP_STRIP, ATTR_POINTS_PER_SCREEN, 10);
    double pick[12] = {9, 1, 9, 2, 9, 3, 9, 4, 9, 5, 9, 6};
    PlotStripChart(p, TESTP_STRIP, pick, 6, 1, 1, VAL_DOUBLE);
    EXPECT_EQ(plot->graph(0)->data()->size(), 2);
    EXPECT_EQ(plot->graph(0)->data()->constBegin()->value, 1);
    EXPECT_EQ(plot->graph(2)->data()->constBegin()->value, 3);
    EXPECT_EQ((plot->graph(2)->data()->constEnd() - 1)->value, 6);
}

TEST_F(UiTest, StripChartAxesAndTraces) {
    int p = LoadTestPanel();
    QCustomPlot* plot = Plot(p, TESTP_STRIP);
    int mode = -1;
    double lo = 0, hi = 0;
    GetAxisScalingMode(p, TESTP_STRIP, VAL_LEFT_YAXIS, &mode, &lo, &hi);
    EXPECT_EQ(mode, VAL_MANUAL); // yMin/yMax of the panel file
    EXPECT_EQ(hi, 1000.0);
    EXPECT_EQ(plot->yAxis->label(), "NORM");
    SetAxisScalingMode(p, TESTP_STRIP, VAL_LEFT_YAXIS, VAL_MANUAL, 9.0, 17.5);
    GetAxisScalingMode(p, TESTP_STRIP, VAL_LEFT_YAXIS, &mode, &lo, &hi);
    EXPECT_EQ(lo, 9.0);
    EXPECT_EQ(hi, 17.5);
    EXPECT_LT(SetAxisScalingMode(p, TESTP_STRIP, VAL_LEFT_YAXIS, VAL_MANUAL, 5.0, 5.0), 0);
    SetAxisScalingMode(p, TESTP_STRIP, VAL_LEFT_YAXIS, VAL_AUTOSCALE, 0, 0);
    double pts[6] = {10, 20, 30, 40, 50, 60};
    PlotStripChart(p, TESTP_STRIP, pts, 6, 0, 0, VAL_DOUBLE);
    EXPECT_LE(plot->yAxis->range().lower, 10.0);
    EXPECT_GE(plot->yAxis->range().upper, 60.0);

    EXPECT_EQ(SetTraceAttribute(p, TESTP_STRIP, 2, ATTR_TRACE_VISIBLE, 0), 0);
    EXPECT_FALSE(plot->graph(1)->visible());
    int vis = 1;
    GetTraceAttribute(p, TESTP_STRIP, 2, ATTR_TRACE_VISIBLE, &vis);
    EXPECT_EQ(vis, 0);
    SetTraceAttribute(p, TESTP_STRIP, 3, ATTR_TRACE_COLOR, VAL_DK_GREEN);
    EXPECT_EQ(plot->graph(2)->pen().color(), QColor(0, 0x80, 0));
    EXPECT_LT(SetTraceAttribute(p, TESTP_STRIP, 4, ATTR_TRACE_VISIBLE, 0), 0);
}

TEST_F(UiTest, GraphSegmentsStayCheapAndClear) {
    int p = LoadTestPanel();
    QCustomPlot* plot = Plot(p, TESTP_GRAPH);
    const int colors[] = {VAL_RED, VAL_GREEN, VAL_BLUE};
    auto t0 = std::chrono::steady_clock::now();
    double lastPlotMs = 0;
    for (int i = 0; i < 6000; i++) {
        double x[2] = {double(i), double(i + 1)};
        double y[2] = {std::sin(i * 0.01), std::sin((i + 1) * 0.01)};
        auto s = std::chrono::steady_clock::now();
        int h = PlotXY(p, TESTP_GRAPH, x, y, 2, VAL_THIN_LINE, colors[i % 3]);
        ASSERT_GT(h, 0);
        if (i % 1000 == 999) {
            plot->replot(QCustomPlot::rpImmediateRefresh); // as the screen would
            lastPlotMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count();
        }
    }
    double totalS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(plot->plottableCount(), 3); // one curve per colour, not one per segment
    // The count of curves is the check; the times catch only a cost that grows
    // with the segments (seconds, then minutes), far above a loaded machine's.
    EXPECT_LT(lastPlotMs, 1000.0);
    EXPECT_LT(totalS, 30.0);
    std::printf("[ figures ] 6000 segments in %.3f s, plot+replot at 6000: %.2f ms\n", totalS, lastPlotMs);

    auto s = std::chrono::steady_clock::now();
    EXPECT_EQ(DeleteGraphPlot(p, TESTP_GRAPH, VAL_ALL_PLOTS, VAL_IMMEDIATE_DRAW), 0);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - s).count(), 10.0);
    EXPECT_EQ(plot->plottableCount(), 0);

    // the best-fit curve: 20001 points and the identity line
    std::vector<double> x(20001), y(20001);
    for (int i = 0; i <= 20000; i++) {
        x[i] = i / 10.0;
        y[i] = (i * 1.1) / 10.0;
    }
    EXPECT_GT(PlotXY(p, TESTP_GRAPH, x.data(), y.data(), 20001, VAL_THIN_LINE, VAL_BLUE), 0);
    int h = PlotXY(p, TESTP_GRAPH, x.data(), x.data(), 20001, VAL_THIN_LINE, VAL_GREEN);
    EXPECT_GT(h, 0);
    EXPECT_EQ(plot->plottableCount(), 2);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, 2000.0); // autoscaled
    EXPECT_EQ(DeleteGraphPlot(p, TESTP_GRAPH, h, VAL_DELAYED_DRAW), 0);
    EXPECT_LT(DeleteGraphPlot(p, TESTP_GRAPH, h, VAL_DELAYED_DRAW), 0);
    SetAxisScalingMode(p, TESTP_GRAPH, VAL_XAXIS, VAL_MANUAL, 0.0, 2100.0);
    SetAxisScalingMode(p, TESTP_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 2200.0);
    EXPECT_EQ(plot->xAxis->range().upper, 2100.0);
    EXPECT_EQ(plot->yAxis->range().upper, 2200.0);
}

// The points of a graph line, a NaN gap written as (x, -1).
static std::vector<std::pair<double, double>> LinePoints(QCPGraph* g) {
    std::vector<std::pair<double, double>> out;
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
        out.emplace_back(it->key, std::isnan(it->value) ? -1.0 : it->value);
    return out;
}

TEST_F(UiTest, GraphPlotsThatMeetContinueOneSampledLine) {
    int p = LoadTestPanel();
    QCustomPlot* plot = Plot(p, TESTP_GRAPH);
    using P = std::pair<double, double>;
    struct Step {
        double x[2], y[2];
    };
    // meets the end: goes on; starts elsewhere: a gap; same x, other value: a gap
    const Step steps[] = {{{0, 1}, {0, 1}}, {{1, 2}, {1, 0}}, {{3, 4}, {0, 1}}, {{4, 5}, {5, 5}}};
    for (const Step& st : steps)
        ASSERT_GT(PlotXY(p, TESTP_GRAPH, st.x, st.y, 2, VAL_THIN_LINE, VAL_RED), 0);
    ASSERT_EQ(plot->plottableCount(), 1);
    QCPGraph* line = plot->graph(0);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->adaptiveSampling());
    EXPECT_EQ(LinePoints(line),
              (std::vector<P>{{0, 0}, {1, 1}, {2, 0}, {3, -1}, {3, 0}, {4, 1}, {4, -1}, {4, 5}, {5, 5}}));

    // x running back begins a new line of the same colour; unsorted x goes to a curve
    const double back[2] = {2, 3}, up[2] = {7, 8}, unsorted[2] = {5, 1};
    ASSERT_GT(PlotXY(p, TESTP_GRAPH, back, up, 2, VAL_THIN_LINE, VAL_RED), 0);
    ASSERT_EQ(plot->graphCount(), 2);
    EXPECT_EQ(LinePoints(plot->graph(1)), (std::vector<P>{{2, 7}, {3, 8}}));
    EXPECT_EQ(LinePoints(line).size(), 9u);
    int h = PlotXY(p, TESTP_GRAPH, unsorted, up, 2, VAL_THIN_LINE, VAL_RED);
    ASSERT_GT(h, 0);
    EXPECT_EQ(plot->plottableCount(), 3);
    EXPECT_EQ(plot->graphCount(), 2);

    // one plot of a line is deleted by its x range
    int mid = PlotXY(p, TESTP_GRAPH, up, back, 2, VAL_THIN_LINE, VAL_BLUE);
    ASSERT_EQ(DeleteGraphPlot(p, TESTP_GRAPH, mid, VAL_DELAYED_DRAW), 0);
    EXPECT_EQ(plot->graph(2)->dataCount(), 0);
}

// Counts the paint events a widget receives, and when the last one came.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    double lastS = -1.0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            paints++;
            lastS = Timer();
        }
        return false;
    }
};

constexpr double kDrawDeadlineS = 5.0;

static void DrawPending() {
    for (int i = 0; i < 5; i++) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Processes events until the counter has seen the given paints (or the deadline passed).
static void WaitForPaints(const PaintCounter& c, int paints) {
    const double t0 = Timer();
    while (c.paints < paints && Timer() - t0 < kDrawDeadlineS)
        WaitForEvents(Timer() + 0.01);
    DrawPending();
}

TEST_F(UiTest, RedrawsTouchOnlyWhatChanged) {
    int p = LoadTestPanel();
    DisplayPanel(p);
    SetCtrlVal(p, TESTP_IND, 12.5);
    double pts[30] = {1, 2, 3};
    PlotStripChart(p, TESTP_STRIP, pts, 30, 0, 0, VAL_DOUBLE);
    QWidget* chart = UiTest_Widget(p, TESTP_STRIP);
    QWidget* display = UiTest_Widget(p, TESTP_IND);
    ASSERT_EQ(chart->parentWidget(), display->parentWidget());
    // The panel's first drawing may wait for the screen's next refresh (a test
    // before drew just now): the counting starts once it is drawn and quiet.
    {
        PaintCounter first;
        chart->parentWidget()->installEventFilter(&first);
        WaitForPaints(first, 1);
        const double t0 = Timer();
        while (Timer() - t0 < kDrawDeadlineS && (first.lastS < 0 || Timer() - first.lastS < 0.1))
            WaitForEvents(Timer() + 0.01);
        chart->parentWidget()->removeEventFilter(&first);
        ASSERT_GE(first.paints, 1) << "the panel was not drawn";
    }
    ASSERT_EQ(UiTest_ShownText(p, TESTP_IND), "12.50");
    // the display's field, where its number is drawn, and its frame around it
    QWidget* field = display->findChild<QLineEdit*>();
    PaintCounter onChart, behind, onDisplay, onFrame;
    chart->installEventFilter(&onChart);
    chart->parentWidget()->installEventFilter(&behind);
    field->installEventFilter(&onDisplay);
    display->installEventFilter(&onFrame);

    // A new plot draws the chart at the next paint, and nothing behind it;
    // a display given the value it shows is not drawn again.
    PlotStripChart(p, TESTP_STRIP, pts, 30, 0, 0, VAL_DOUBLE);
    SetCtrlVal(p, TESTP_IND, 12.5);
    EXPECT_EQ(onChart.paints, 0); // not at once
    WaitForPaints(onChart, 1);
    EXPECT_EQ(onChart.paints, 1);
    EXPECT_EQ(behind.paints, 0);
    EXPECT_EQ(onDisplay.paints, 0);
    // a new value draws the display's field, which paints its own background:
    // neither the display's frame nor the panel behind it is drawn again
    SetCtrlVal(p, TESTP_IND, 13.5);
    WaitForPaints(onDisplay, 1);
    EXPECT_GE(onDisplay.paints, 1);
    EXPECT_EQ(onFrame.paints, 0);
    EXPECT_EQ(behind.paints, 0);
    EXPECT_EQ(UiTest_ShownText(p, TESTP_IND), "13.50");
    double v = 0;
    GetCtrlVal(p, TESTP_IND, &v);
    EXPECT_EQ(v, 13.5);
}

// Values changing faster than the screen refreshes: each reaches its control at
// once, the window draws at most once per refresh, and the last change is on
// the screen a refresh later even when nothing follows it.
TEST_F(UiTest, FastChangesDrawAtTheScreensPace) {
    int p = LoadTestPanel();
    DisplayPanel(p);
    DrawPending();
    QCustomPlot* chart = Plot(p, TESTP_STRIP);
    PaintCounter onChart, onDisplay;
    chart->installEventFilter(&onChart);
    UiTest_Widget(p, TESTP_IND)->findChild<QLineEdit*>()->installEventFilter(&onDisplay); // its field
    QScreen* screen = QGuiApplication::primaryScreen();
    const double hz = screen != nullptr && screen->refreshRate() >= 20 ? screen->refreshRate() : 60.0;

    constexpr int kChanges = 150;
    double pts[3] = {0, 0, 0};
    const double t0 = Timer();
    double lastChange = t0;
    for (int i = 1; i <= kChanges; i++) {
        pts[0] = i;
        ASSERT_EQ(PlotStripChart(p, TESTP_STRIP, pts, 3, 0, 0, VAL_DOUBLE), 0);
        ASSERT_EQ(SetCtrlVal(p, TESTP_IND, static_cast<double>(i)), 0);
        double v = 0;
        GetCtrlVal(p, TESTP_IND, &v);
        ASSERT_EQ(v, i);
        ASSERT_EQ(chart->graph(0)->data()->size(), static_cast<int>(std::min(i, 101)));
        lastChange = Timer();
        WaitForEvents(Timer() + 0.002); // what a fast source leaves between its frames
    }
    const double most = (Timer() - t0) * hz + 2; // one drawing per refresh, and the first one
    EXPECT_LE(onChart.paints, most);
    EXPECT_LE(onDisplay.paints, most);
    EXPECT_LT(onChart.paints, kChanges);

    // nothing follows the last change: it is drawn by itself
    const double t1 = Timer();
    while ((onChart.lastS < lastChange || onDisplay.lastS < lastChange) && Timer() - t1 < kDrawDeadlineS)
        WaitForEvents(Timer() + 0.01);
    EXPECT_GE(onChart.lastS, lastChange);
    EXPECT_GE(onDisplay.lastS, lastChange);
    EXPECT_EQ(chart->graph(0)->data()->at(chart->graph(0)->data()->size() - 1)->value, kChanges);
    EXPECT_EQ(UiTest_ShownText(p, TESTP_IND), "150.00");
    EXPECT_EQ(UiTest_Widget(p, TESTP_IND)->findChild<QLineEdit*>()->text(), QStringLiteral("150.00"));
}

// The x labels count back from the newest point at the right edge: whole steps
// without a gain, seconds with one; they stay the same while the chart scrolls.
TEST_F(UiTest, StripChartXLabelsCountBackFromTheNewestPoint) {
    int p = LoadTestPanel();
    QCustomPlot* plot = Plot(p, TESTP_STRIP);
    SetCtrlAttribute(p, TESTP_STRIP, ATTR_POINTS_PER_SCREEN, 101);
    double buf[300] = {};
    const struct {
        double gain;
        const char* name;
        QStringList labels;
    } cases[] = {
        {0.0, "FRAMES", {"-100", "-80", "-60", "-40", "-20", "0"}},
        {0.05, "TIME [s]", {"-5", "-4", "-3", "-2", "-1", "0"}},
        {0.012, "TIME [s]", {"-1.2", "-1.0", "-0.8", "-0.6", "-0.4", "-0.2", "0.0"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SetCtrlAttribute(p, TESTP_STRIP, ATTR_XAXIS_GAIN, c.gain), 0);
        ASSERT_EQ(SetCtrlAttribute(p, TESTP_STRIP, ATTR_XNAME, c.name), 0);
        for (int frame = 0; frame < 3; frame++) {
            ASSERT_EQ(PlotStripChart(p, TESTP_STRIP, buf, 300, 0, 0, VAL_DOUBLE), 0);
            plot->replot(QCustomPlot::rpImmediateRefresh);
            const double newest = (plot->graph(0)->data()->constEnd() - 1)->key;
            EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, newest) << "newest at the right edge";
            EXPECT_EQ(plot->xAxis->tickVectorLabels(), c.labels) << c.gain << " frame " << frame;
            EXPECT_DOUBLE_EQ(plot->xAxis->tickVector().last(), newest);
        }
        EXPECT_EQ(plot->xAxis->label(), c.name);
    }
    // whatever the frame time, the newest point carries the 0
    for (int ms = 5; ms <= 30; ms++) {
        SetCtrlAttribute(p, TESTP_STRIP, ATTR_XAXIS_GAIN, ms / 1000.0);
        PlotStripChart(p, TESTP_STRIP, buf, 300, 0, 0, VAL_DOUBLE);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        ASSERT_FALSE(plot->xAxis->tickVector().isEmpty());
        EXPECT_DOUBLE_EQ(plot->xAxis->tickVector().last(), plot->xAxis->range().upper) << ms << " ms";
        EXPECT_DOUBLE_EQ(plot->xAxis->tickVectorLabels().last().toDouble(), 0.0) << ms << " ms";
    }
    EXPECT_LT(SetCtrlAttribute(p, TESTP_STRIP, ATTR_XAXIS_GAIN, -1.0), 0);
}

// A screen of one point still shows it: as a disc in a range around it.
TEST_F(UiTest, StripChartWithOnePointPerScreenDrawsThePoint) {
    int p = LoadTestPanel();
    QCustomPlot* plot = Plot(p, TESTP_STRIP);
    ASSERT_EQ(SetCtrlAttribute(p, TESTP_STRIP, ATTR_POINTS_PER_SCREEN, 1), 0);
    const double one[3] = {42.0, 50.0, 30.0};
    ASSERT_EQ(PlotStripChart(p, TESTP_STRIP, one, 3, 0, 0, VAL_DOUBLE), 0);
    ASSERT_EQ(plot->graph(0)->data()->size(), 1);
    EXPECT_DOUBLE_EQ(plot->graph(0)->data()->constBegin()->value, 42.0);
    const double key = plot->graph(0)->data()->constBegin()->key;
    EXPECT_LT(plot->xAxis->range().lower, key);
    EXPECT_GT(plot->xAxis->range().upper, key);
    EXPECT_EQ(plot->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssDisc);
    // back to a line once the screen holds more
    SetCtrlAttribute(p, TESTP_STRIP, ATTR_POINTS_PER_SCREEN, 10);
    EXPECT_EQ(plot->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssNone);
}

// A strip chart on the screen whose axes stay put draws only the bands of its
// lines anew; what it then shows is what a whole drawing of the same data shows,
// also where lines left a band, crossed the legend or jumped to another height.
TEST_F(UiTest, StripChartDrawnInBandsShowsWhatAWholeDrawingShows) {
    enum Legend { kNone, kOverTheLines, kAboveTheAxisRect };
    for (const Legend legend : {kNone, kOverTheLines, kAboveTheAxisRect}) {
        const bool withLegend = legend == kOverTheLines;
        SCOPED_TRACE(legend == kNone ? "without a legend"
                     : withLegend    ? "with a legend over the lines"
                                     : "with the legend of named traces, above the axis rect");
        int p = LoadTestPanel();
        const int chart = legend == kAboveTheAxisRect ? TESTP_NAMED : TESTP_STRIP;
        SetCtrlAttribute(p, TESTP_STRIP, ATTR_VISIBLE, chart == TESTP_STRIP);
        SetCtrlAttribute(p, TESTP_NAMED, ATTR_VISIBLE, chart == TESTP_NAMED);
        QCustomPlot* plot = Plot(p, chart);
        SetCtrlAttribute(p, chart, ATTR_POINTS_PER_SCREEN, 20);
        SetAxisScalingMode(p, chart, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 1000.0);
        if (withLegend) { // inside the axis rect, over the lines, which show through
            const char* names[] = {"CH_REF", "CH_DIR", "CH_DIF"};
            for (int t = 0; t < plot->graphCount(); t++)
                plot->graph(t)->setName(QString::fromLatin1(names[t]));
            plot->setProperty("traceNames",
                              QStringLiteral("CH_REF,CH_DIR,CH_DIF")); // the legend follows the lines
            plot->legend->setBrush(QColor(255, 255, 255, 220));
            plot->legend->setVisible(true);
            plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
        }
        DisplayPanel(p);
        const QRect whole = plot->rect();
        struct Painted : QObject {
            std::vector<long> areas; // pixels of each paint of the plot
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() != QEvent::Paint) return false;
                long area = 0;
                for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                    area += static_cast<long>(r.width()) * r.height();
                areas.push_back(area);
                return false;
            }
        } painted;
        plot->installEventFilter(&painted);
        for (int frame = 0; frame < 70; frame++) {
            // steady lines with a little noise; twice one jumps elsewhere and back,
            // and later scrolls off the screen
            const double noise = (frame * 7 % 5) - 2.0;
            double values[3] = {300 + noise, 620 - noise, 80 + noise};
            if (frame == 25) values[0] = 950; // up under the legend
            if (frame == 31) values[2] = 500; // into the middle
            const size_t paints = painted.areas.size();
            ASSERT_EQ(PlotStripChart(p, chart, values, 3, 0, 0, VAL_DOUBLE), 0);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (painted.areas.size() == paints && std::chrono::steady_clock::now() < deadline)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ASSERT_GT(painted.areas.size(), paints) << "frame " << frame << " was not drawn";
        }
        const long wholeArea = static_cast<long>(whole.width()) * whole.height();
        const bool inBands = std::any_of(painted.areas.begin(), painted.areas.end(),
                                         [&](long area) { return area < wholeArea; });
        EXPECT_TRUE(inBands) << "the plot was drawn whole every time: smallest drawing "
                             << *std::min_element(painted.areas.begin(), painted.areas.end()) << " of "
                             << wholeArea << " pixels";
        const QImage shown = plot->grab().toImage();
        int colour = 0;
        GetTraceAttribute(p, chart, 1, ATTR_TRACE_COLOR, &colour);
        SetTraceAttribute(p, chart, 1, ATTR_TRACE_COLOR, colour); // a replot: drawn whole
        const QImage drawnWhole = plot->grab().toImage();
        ASSERT_EQ(shown.size(), drawnWhole.size());
        EXPECT_EQ(DifferingPixels(shown, drawnWhole), 0) << "pixels that differ from a whole drawing";
        plot->removeEventFilter(&painted);
        DiscardPanel(p);
    }
}

// A minimised window draws nothing while frames come: its chart takes the
// points, its display and bar the numbers. Given back, the chart shows all the
// points, its axes moved with them, as a whole drawing would, and the display
// and bar show the last numbers.
TEST_F(UiTest, AMinimisedWindowDrawsNothingAndShowsTheLastValuesWhenGivenBack) {
    int p = LoadTestPanel();
    SetCtrlAttribute(p, TESTP_STRIP, ATTR_VISIBLE, 0);
    SetCtrlAttribute(p, TESTP_NAMED, ATTR_VISIBLE, 1);
    QCustomPlot* plot = Plot(p, TESTP_NAMED);
    auto* bar = static_cast<QProgressBar*>(UiTest_Widget(p, TESTP_BAR));
    const int other = LoadTestPanel();
    DisplayPanel(other);
    SetCtrlAttribute(p, TESTP_NAMED, ATTR_POINTS_PER_SCREEN, 20);
    SetAxisScalingMode(p, TESTP_NAMED, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 1000.0);
    DisplayPanel(p);
    struct Paints : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } paints;
    plot->installEventFilter(&paints);
    auto frames = [&](int first, int count) {
        for (int f = first; f < first + count; f++) {
            double values[3] = {100.0 + 10 * f, 500.0, 900.0 - 10 * f};
            ASSERT_EQ(PlotStripChart(p, TESTP_NAMED, values, 3, 0, 0, VAL_DOUBLE), 0);
            ASSERT_EQ(SetCtrlVal(p, TESTP_IND, f + 0.25), 0);
            ASSERT_EQ(SetCtrlVal(p, TESTP_BAR, 100 * f), 0);
            ASSERT_EQ(SetCtrlVal(other, TESTP_IND, f + 0.5), 0); // a window on the screen draws meanwhile
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };
    auto waitFor = [&](auto done, int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    frames(0, 5);
    waitFor([&] { return paints.n > 0; }, 5000);
    QWidget* window = plot->window();
    window->showMinimized();
    waitFor([] { return false; }, 100);
    const int before = paints.n;
    frames(5, 30);
    waitFor([] { return false; }, 200);
    EXPECT_EQ(paints.n, before) << "drawn while minimised";
    EXPECT_LT(bar->value(), 3400) << "the bar took every number while minimised";
    window->showNormal();
    waitFor([&] { return paints.n > before; }, 5000);
    ASSERT_GT(paints.n, before) << "not drawn when given back";
    EXPECT_EQ(plot->xAxis->range().upper, 34.0) << "the axes stayed where they were";
    waitFor([&] { return bar->value() == 3400; }, 5000);
    EXPECT_EQ(bar->value(), 3400);
    EXPECT_EQ(UiTest_ShownText(p, TESTP_IND), "34.25");
    EXPECT_EQ(plot->graph(0)->data()->at(plot->graph(0)->dataCount() - 1)->value, 440.0);
    const QImage shown = plot->grab().toImage();
    int colour = 0;
    GetTraceAttribute(p, TESTP_NAMED, 1, ATTR_TRACE_COLOR, &colour);
    SetTraceAttribute(p, TESTP_NAMED, 1, ATTR_TRACE_COLOR, colour); // a replot: drawn whole
    EXPECT_EQ(DifferingPixels(shown, plot->grab().toImage()), 0) << "pixels that differ from a whole drawing";
    plot->removeEventFilter(&paints);
    DiscardPanel(other);
    DiscardPanel(p);
}
