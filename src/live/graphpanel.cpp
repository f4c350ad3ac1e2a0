// SPDX-License-Identifier: GPL-3.0-or-later
// The graph panel: all seven graphs get every sample, SIGNAL shows one of them.
#include "live/graphpanel.h"

#include "live/live_callbacks.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

struct SignalGraph {
    int graph;       // graph control on GRAPHP
    int display;     // numeric display of the last sample
    int colour;      // RGB of its segments
    double fixedTop; // top of the fixed Y axis, from 0
};

// In SIGNAL order: CH_REF, CH_DIR, CH_DIF, NORM, INT, GF, TEMP.
const SignalGraph kSignalGraphs[kGraphSignals] = {
    {GRAPHP_GRAPH_CHREF, GRAPHP_CHREF, 0xFF0000, 4096.0},
    {GRAPHP_GRAPH_CHDIR, GRAPHP_CHDIR, 0x00FF00, 4096.0},
    {GRAPHP_GRAPH_CHDIF, GRAPHP_CHDIF, 0x0000FF, 4096.0},
    {GRAPHP_GRAPH_NORM, GRAPHP_NORM, 0xFF8000, 1000.0},
    {GRAPHP_GRAPH_INT, GRAPHP_INT, 0x008080, 4096.0},
    {GRAPHP_GRAPH_GF, GRAPHP_GF, 0x00FF00, 200.0},
    {GRAPHP_GRAPH_TEMP, GRAPHP_TEMP, 0x008080, 100.0},
};
// Y axes that follow the data span the record's values and this share more of them.
constexpr double kFollowMargin = 0.05;
constexpr double kFollowMinSpan = 1.0; // a flat record still gets an axis of this height

// Smallest and largest value of each signal since the last clear.
double GraphLow[kGraphSignals];
double GraphHigh[kGraphSignals];
bool GraphHasValues = false;

void SetGraphYAxis(int s) {
    const SignalGraph& g = kSignalGraphs[s];
    if (GraphYFollows == 0 || !GraphHasValues) {
        SetAxisScalingMode(hGRAPHP, g.graph, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, g.fixedTop);
        return;
    }
    double span = GraphHigh[s] - GraphLow[s];
    if (span < kFollowMinSpan) span = kFollowMinSpan;
    const double mid = (GraphHigh[s] + GraphLow[s]) / 2.0;
    const double half = span * (0.5 + kFollowMargin);
    SetAxisScalingMode(hGRAPHP, g.graph, VAL_LEFT_YAXIS, VAL_MANUAL, mid - half, mid + half);
}

void NoteGraphValues(const double* values) {
    bool wider = !GraphHasValues;
    for (int s = 0; s < kGraphSignals; ++s) {
        if (!GraphHasValues || values[s] < GraphLow[s]) {
            GraphLow[s] = values[s];
            wider = true;
        }
        if (!GraphHasValues || values[s] > GraphHigh[s]) {
            GraphHigh[s] = values[s];
            wider = true;
        }
    }
    GraphHasValues = true;
    if (!wider || GraphYFollows == 0) return; // the axes change only when the values leave them
    for (int s = 0; s < kGraphSignals; ++s)
        SetGraphYAxis(s);
}
constexpr int kGfSignal = 5;
constexpr int kSegmentPoints = 2;
// X axis of the graphs in samples: it starts at this width and doubles
// whenever the record reaches its end, so the whole record stays in view.
constexpr double kGraphStartSamples = 100.0;
constexpr double kGraphMaxSamples = 65536.0; // the x counter's range

double GraphXMax = kGraphStartSamples;

void SetGraphXAxis() {
    for (const SignalGraph& g : kSignalGraphs)
        SetAxisScalingMode(hGRAPHP, g.graph, VAL_XAXIS, VAL_MANUAL, 0.0, GraphXMax);
}

} // namespace

uint16_t GraphYFollows = 1;
double GraphFirstSampleTime = -1.0;
double GraphLastSampleTime = -1.0;

void ClearGraphPanel() {
    GraphSampleCounter = 0;
    GraphFirstSampleTime = -1.0;
    GraphLastSampleTime = -1.0;
    for (const SignalGraph& g : kSignalGraphs)
        DeleteGraphPlot(hGRAPHP, g.graph, VAL_ALL_PLOTS, VAL_IMMEDIATE_DRAW);
    ResetGraphPairs(MeasuredValues, &GraphPairs);
    GraphXMax = kGraphStartSamples;
    SetGraphXAxis();
    GraphHasValues = false;
    for (int s = 0; s < kGraphSignals; ++s)
        SetGraphYAxis(s);
}

void AppendGraphSample() {
    const MeasuredFrame& m = MeasuredValues;
    double values[kGraphSignals];
    GraphSignalValues(m, values);
    for (int s = 0; s < kGraphSignals; ++s) {
        if (s == kGfSignal)
            SetCtrlVal(hGRAPHP, kSignalGraphs[s].display, values[s]);
        else
            SetCtrlVal(hGRAPHP, kSignalGraphs[s].display, static_cast<unsigned>(values[s]));
    }
    SetCtrlVal(hGFPANEL, GFPANEL_GF, m.gf);
    SetCtrlVal(hVECPANEL, VECPANEL_VEC, static_cast<unsigned>(m.vectorNo));

    AdvanceGraphPairs(GraphSampleCounter, m, &GraphPairs);
    NoteGraphValues(values);
    if (GraphPairs.xCurrent >= GraphXMax && GraphXMax < kGraphMaxSamples) {
        GraphXMax = GraphXMax * 2.0 < kGraphMaxSamples ? GraphXMax * 2.0 : kGraphMaxSamples;
        SetGraphXAxis();
    }
    const double x[kSegmentPoints] = {static_cast<double>(GraphPairs.xPrevious),
                                      static_cast<double>(GraphPairs.xCurrent)};
    for (int s = 0; s < kGraphSignals; ++s) {
        const double y[kSegmentPoints] = {GraphPairs.previous[s], GraphPairs.current[s]};
        PlotXY(hGRAPHP, kSignalGraphs[s].graph, x, y, kSegmentPoints, VAL_THIN_LINE, kSignalGraphs[s].colour);
    }
    GraphLastSampleTime = Timer();
    if (GraphFirstSampleTime < 0.0) GraphFirstSampleTime = GraphLastSampleTime;
    ++GraphSampleCounter; // 16 bits: wraps to 0 after 65536 samples
}

void SelectGraphSignal() {
    int signal = 0;
    GetCtrlVal(hGRAPHP, GRAPHP_SIGNAL, &signal);
    if (signal < 0 || signal >= kGraphSignals) signal = 0;
    for (const SignalGraph& g : kSignalGraphs)
        SetCtrlAttribute(hGRAPHP, g.graph, ATTR_VISIBLE, 0);
    SetCtrlAttribute(hGRAPHP, kSignalGraphs[signal].graph, ATTR_VISIBLE, 1);
}

int CBF_GRAPHP(int, int, int, int, int) {
    return 0;
}

int CBF_EditSignal(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) SelectGraphSignal();
    return 0;
}

int CBF_ButtonShowGraph(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        DisplayPanel(hGRAPHP);
        HidePanel(hDATAP);
        HidePanel(hCALIBP3);
    }
    return 0;
}

int CBF_ButtonGpClose(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        DisplayPanel(hDATAP);
        HidePanel(hGRAPHP);
        HidePanel(hCALIBP3);
    }
    return 0;
}

// A double click switches the Y axes between following the record and fixed.
int CBF_PanelGraphGraph(int, int, int event, int, int) {
    if (event == EVENT_LEFT_DOUBLE_CLICK) {
        GraphYFollows = GraphYFollows ? 0 : 1;
        for (int s = 0; s < kGraphSignals; ++s)
            SetGraphYAxis(s);
    }
    return 0;
}
