// SPDX-License-Identifier: GPL-3.0-or-later
// The strip chart of the selected SOURCE and the clicks that fix or zoom its Y axis.
#include "live/chartbuffers.h"
#include "live/live_callbacks.h"
#include "live/livedisplay.h"
#include "live/source.h"
#include "live/zoom.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <cmath>
#include <limits>

namespace {
// One plot sends the whole buffer: 100 points per trace. One point more per
// screen keeps the last point of the previous plot at the left edge.
constexpr int kPointsPerScreen = 101;
// The x axis counts back from the newest frame: in seconds once the time from
// frame to frame is known, in frames before.
constexpr const char* kTimeAxisName = "TIME [s]";
constexpr const char* kFrameAxisName = "FRAMES";
// The seconds per frame are rounded to this, so the labels stay put from frame to frame.
constexpr double kPeriodStepS = 0.001;

struct SignalChart {
    int ctrl;
    double* buffer;
};
// Indexed by SOURCE.
const SignalChart kSignalCharts[] = {
    {DATAP_CHART_NORM, NormChartBuffer},
    {DATAP_CHART_INT, IntChartBuffer},
    {DATAP_CHART_GF, GfChartBuffer},
    {DATAP_CHART_RAW, RawChartBuffer},
};

// What the chart is given: the buffer, with a gap (no point) where no frame has
// come yet, so that the part not yet filled is not drawn as values of 0.
double ShownBuffer[kChartBufferLen];

const double* ShownFrames(const double* buffer) {
    constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
    for (int k = 0; k < kChartFrames; ++k)
        for (int t = 0; t < kChartTraces; ++t)
            ShownBuffer[k * kChartTraces + t] =
                ChartFrameTimes[k] < 0.0 ? kGap : buffer[k * kChartTraces + t];
    return ShownBuffer;
}

// Left click: fixed axis; double click: zoom. The next frame's plot uses it.
void ChartClick(int event) {
    if (event == EVENT_LEFT_CLICK)
        SignalAutoZoom = 0;
    else if (event == EVENT_LEFT_DOUBLE_CLICK)
        SignalAutoZoom = 1;
}
} // namespace

uint16_t SignalAutoZoom = 0;

void PlotSelectedSignal() {
    int source = -1;
    GetCtrlVal(hDATAP, DATAP_SOURCE, &source);
    SignalScale scale = {};
    if (!GetSignalScale(source, &scale)) return;
    const SignalChart& chart = kSignalCharts[source];

    double yMin = 0.0, yMax = 0.0;
    SignalYRange(chart.buffer, kChartBufferLen, &scale, SignalAutoZoom, &yMin, &yMax);
    SetAxisScalingMode(hDATAP, chart.ctrl, VAL_LEFT_YAXIS, VAL_MANUAL, yMin, yMax);
    SetCtrlAttribute(hDATAP, chart.ctrl, ATTR_POINTS_PER_SCREEN, kPointsPerScreen);
    double period = std::round(ChartFramePeriod() / kPeriodStepS) * kPeriodStepS;
    SetCtrlAttribute(hDATAP, chart.ctrl, ATTR_XAXIS_GAIN, period);
    SetCtrlAttribute(hDATAP, chart.ctrl, ATTR_XNAME, period > 0.0 ? kTimeAxisName : kFrameAxisName);
    PlotStripChart(hDATAP, chart.ctrl, ShownFrames(chart.buffer), kChartBufferLen, 0, 0, VAL_DOUBLE);
}

int CBF_GraphNormInt(int, int, int event, int, int) {
    ChartClick(event);
    return 0;
}

int CBF_GraphGF(int, int, int event, int, int) {
    ChartClick(event);
    return 0;
}

int CBF_GraphRaw1(int, int, int event, int, int) {
    ChartClick(event);
    return 0;
}
