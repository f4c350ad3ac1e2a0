// SPDX-License-Identifier: GPL-3.0-or-later
// SCALEAXISP: the limits of the best-fit graph on CALIBP3.
#include "live/live_callbacks.h"
#include "live/livedisplay.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr double kDefaultYMax = 2200.0; // gloss factor in tenths
constexpr double kDefaultYMin = 0.0;
constexpr double kDefaultXMax = 2100.0;
constexpr double kDefaultXMin = 0.0;
constexpr const char* kAttention = "ATTENTION!";
} // namespace

void ApplyAxisScaling() {
    double yMax = 0.0, yMin = 0.0, xMax = 0.0, xMin = 0.0;
    GetCtrlVal(hSCALEAXISP, SCALEAXISP_YMAX, &yMax);
    GetCtrlVal(hSCALEAXISP, SCALEAXISP_YMIN, &yMin);
    GetCtrlVal(hSCALEAXISP, SCALEAXISP_XMAX, &xMax);
    GetCtrlVal(hSCALEAXISP, SCALEAXISP_XMIN, &xMin);

    // Each axis on its own: a wrong pair keeps that axis and still lets the other through.
    if (xMax > xMin)
        SetAxisScalingMode(hCALIBP3, CALIBP3_GRAPH, VAL_XAXIS, VAL_MANUAL, xMin, xMax);
    else
        MessagePopup(kAttention, "X AXIS MIN must be lower than X AXIS MAX");
    if (yMax > yMin)
        SetAxisScalingMode(hCALIBP3, CALIBP3_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, yMin, yMax);
    else
        MessagePopup(kAttention, "Y AXIS MIN must be lower than Y AXIS MAX");
}

int CBF_EditScaleAxis(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ApplyAxisScaling();
    return 0;
}

int CBF_ButtonScaleReset(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        SetCtrlVal(hSCALEAXISP, SCALEAXISP_YMAX, kDefaultYMax);
        SetCtrlVal(hSCALEAXISP, SCALEAXISP_YMIN, kDefaultYMin);
        SetCtrlVal(hSCALEAXISP, SCALEAXISP_XMAX, kDefaultXMax);
        SetCtrlVal(hSCALEAXISP, SCALEAXISP_XMIN, kDefaultXMin);
        ApplyAxisScaling();
    }
    return 0;
}

int CBF_ButtonCloseScaleAxis(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) HidePanel(hSCALEAXISP);
    return 0;
}

int CBF_ScaleAxisPanel(int, int, int event, int, int) {
    if (event == EVENT_CLOSE) HidePanel(hSCALEAXISP);
    return 0;
}
