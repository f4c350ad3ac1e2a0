// SPDX-License-Identifier: GPL-3.0-or-later
#include "monrec/monitor.h"

#include <algorithm>
#include <cstdint>

#include "link/com232.h"
#include "link/frame.h"
#include "link/reconnect.h"
#include "live/acquisition.h"
#include "monrec/monitorstats.h"
#include "monrec/quality.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr uint16_t kStreamOn = 1;
constexpr int kGoodColour = VAL_GREEN;
constexpr int kBadColour = VAL_RED;
constexpr double kResetYMin = 0.0; // GF units
constexpr double kResetYMax = 200.0;

// Teach row 1 holds vector 0: nominal GF, GF TOL and PP TOL in GF evaluation.
constexpr int kReferenceRow = 1;
constexpr int kGfColumn = 1;
constexpr int kGfTolColumn = 2;
constexpr int kPpTolColumn = 3;

double MonitorWindow[kMonitorMaxScans]; // the last n values, oldest first

struct Reference {
    double gf0, tol, ppTol;
};

Reference ReadReference() {
    Reference r = {};
    GetTableCellVal(hTTP, TTP_TABLE, MakePoint(kGfColumn, kReferenceRow), &r.gf0);
    GetTableCellVal(hTTP, TTP_TABLE, MakePoint(kGfTolColumn, kReferenceRow), &r.tol);
    GetTableCellVal(hTTP, TTP_TABLE, MakePoint(kPpTolColumn, kReferenceRow), &r.ppTol);
    return r;
}

// The nominal GF and its tolerance band lie behind the trend, so a red value
// shows where it should have been.
void ShowBand(const Reference& r) {
    SetChartBand(hMONITORP, MONITORP_CHART, 1, r.gf0, r.gf0 - r.tol, r.gf0 + r.tol);
}

int32_t ReadScanCount() {
    int n = kMonitorMinScans;
    GetCtrlVal(hMONITORP, MONITORP_SCANS, &n);
    return ClampScanCount(n);
}

void Colour(int ctrl, bool good) {
    SetCtrlAttribute(hMONITORP, ctrl, ATTR_TEXT_BGCOLOR, good ? kGoodColour : kBadColour);
}
} // namespace

void RunMonitor() {
    BuildRequest(kCmdStream, kStreamOn, 0, 0);
    WriteRequest();
    DroppedAnswers = 0;
    BeginQualityRun();
    RunFlag = 1;
    while (RunFlag == 1) {
        const int got = AwaitStreamAnswer();
        if (got < 0) break;
        if (got == 0) continue;
        DecodeDataAnswer();
        ShowDataFrame();
        TakeQualityPart(MeasuredValues.gf);
        UpdateMonitor();
    }
}

void UpdateMonitor() {
    const Reference ref = ReadReference();
    const double gf0 = ref.gf0, tol = ref.tol, ppTol = ref.ppTol;
    const int32_t n = ReadScanCount();

    MonitorStats s;
    ComputeMonitorStats(GfHistory, n, gf0, tol, MonitorWindow, &s);

    const MeasuredFrame& m = MeasuredValues;
    SetCtrlVal(hMONITORP, MONITORP_GF, m.gf);
    SetCtrlVal(hMONITORP, MONITORP_PP, m.pp);
    SetCtrlVal(hMONITORP, MONITORP_GFTREND, s.mean);
    SetCtrlVal(hMONITORP, MONITORP_STDDEV, s.stdDev);
    SetCtrlVal(hMONITORP, MONITORP_BAD, s.badPercent);

    Colour(MONITORP_GF, GfWithinTolerance(m.gf, gf0, tol));
    Colour(MONITORP_PP, m.pp <= ppTol);
    Colour(MONITORP_GFTREND, GfWithinTolerance(s.mean, gf0, tol));

    // The axis follows the window's values, so the trend stays readable however far
    // the band lies; a band outside it is marked at the edge by the chart.
    SetAxisScalingMode(hMONITORP, MONITORP_CHART, VAL_LEFT_YAXIS, VAL_MANUAL, s.axisLow, s.axisHigh);
    ShowBand(ref);
    SetCtrlAttribute(hMONITORP, MONITORP_CHART, ATTR_POINTS_PER_SCREEN, static_cast<int>(s.n));
    // The whole window is drawn anew: its x axis counts the parts of the window.
    ClearStripChart(hMONITORP, MONITORP_CHART);
    PlotStripChart(hMONITORP, MONITORP_CHART, MonitorWindow, s.n, 0, 0, VAL_DOUBLE);
    ShowQuality(MonitorWindow, s, gf0, tol);
}

void ResetMonitor() {
    const int32_t n = ReadScanCount();
    for (double& v : GfHistory)
        v = 0.0;
    SetAxisScalingMode(hMONITORP, MONITORP_CHART, VAL_LEFT_YAXIS, VAL_MANUAL, kResetYMin, kResetYMax);
    ShowBand(ReadReference());
    SetCtrlAttribute(hMONITORP, MONITORP_CHART, ATTR_POINTS_PER_SCREEN, static_cast<int>(n));
    ClearStripChart(hMONITORP, MONITORP_CHART);
    PlotStripChart(hMONITORP, MONITORP_CHART, GfHistory, n, 0, 0, VAL_DOUBLE);
    ResetQualityChart();

    SetCtrlVal(hMONITORP, MONITORP_GF, 0.0);
    SetCtrlVal(hMONITORP, MONITORP_PP, 0.0);
    SetCtrlVal(hMONITORP, MONITORP_GFTREND, 0.0);
    SetCtrlVal(hMONITORP, MONITORP_STDDEV, 0.0);
    Colour(MONITORP_GF, true);
    Colour(MONITORP_PP, true);
    Colour(MONITORP_GFTREND, true);
}
