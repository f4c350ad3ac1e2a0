// SPDX-License-Identifier: GPL-3.0-or-later
#include "live_fixture.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cstring>

#include "app_fixture.h"
#include "live/acquisition.h"
#include "live/teachband.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {
const int kSignalCharts[] = {DATAP_CHART_NORM, DATAP_CHART_INT, DATAP_CHART_GF, DATAP_CHART_RAW,
                             DATAP_CHART_PROFILE};
} // namespace

void LivePanels::SetUp() {
    ASSERT_TRUE(EnsurePanelsLoaded());
    MeasuredValues = MeasuredFrame{};
    TeachBand = TeachBandLimits{};
    std::memset(RawChartBuffer, 0, sizeof RawChartBuffer);
    std::memset(NormChartBuffer, 0, sizeof NormChartBuffer);
    std::memset(IntChartBuffer, 0, sizeof IntChartBuffer);
    std::memset(GfChartBuffer, 0, sizeof GfChartBuffer);
    std::memset(GfHistory, 0, sizeof GfHistory);
    std::fill(ChartFrameTimes, ChartFrameTimes + kChartFrames, -1.0); // no frame has come
    SignalAutoZoom = 0;
    RunFlag = 0;
    for (int c : kSignalCharts)
        ClearStripChart(hDATAP, c);
    for (int row = 1; row <= 31; ++row)
        for (int col = 1; col <= 4; ++col)
            SetTableCellVal(hTTP, TTP_TABLE, MakePoint(col, row), 0.0);
    SetCtrlVal(hTTP, TTP_NO, 0);
    UiTest_ClearPopups();
}

void LivePanels::TearDown() {
    ForgetLiveFrames();
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

void BufferedFramesCame() {
    for (int k = 0; k < kChartFrames; ++k)
        ChartFrameTimes[k] = k * 0.01;
}

void SetSource(int source) {
    SetCtrlVal(hDATAP, DATAP_SOURCE, source);
}

void DecodeWords(const uint16_t* dataWords) {
    uint16_t w[18] = {};
    for (int i = 0; i < 11; ++i)
        w[2 + i] = dataWords[i];
    DecodeAnswerWords(w, &MeasuredValues);
}

std::vector<double> TraceValues(int chartCtrl, int trace) {
    std::vector<double> v;
    auto* plot = qobject_cast<QCustomPlot*>(UiTest_Widget(hDATAP, chartCtrl));
    if (plot == nullptr || trace >= plot->graphCount()) return v;
    for (auto it = plot->graph(trace)->data()->constBegin(); it != plot->graph(trace)->data()->constEnd();
         ++it)
        v.push_back(it->value);
    return v;
}

void ChartYRange(int panel, int chartCtrl, double* yMin, double* yMax) {
    auto* plot = qobject_cast<QCustomPlot*>(UiTest_Widget(panel, chartCtrl));
    *yMin = plot ? plot->yAxis->range().lower : -1;
    *yMax = plot ? plot->yAxis->range().upper : -1;
}
