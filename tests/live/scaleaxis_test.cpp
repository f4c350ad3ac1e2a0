// SPDX-License-Identifier: GPL-3.0-or-later
// SCALEAXISP and the best-fit graph's limits.
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <string>
#include <vector>

#include "live/acquisition.h"
#include "live_fixture.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

using ScaleAxisTest = LivePanels;

const char* const kXMessage = "X AXIS MIN must be lower than X AXIS MAX";
const char* const kYMessage = "Y AXIS MIN must be lower than Y AXIS MAX";

void GraphRange(QCPAxis::AxisType type, double* lo, double* hi) {
    auto* plot = qobject_cast<QCustomPlot*>(UiTest_Widget(hCALIBP3, CALIBP3_GRAPH));
    ASSERT_NE(plot, nullptr);
    QCPRange r = type == QCPAxis::atBottom ? plot->xAxis->range() : plot->yAxis->range();
    *lo = r.lower;
    *hi = r.upper;
}

void SetFields(double yMax, double yMin, double xMax, double xMin) {
    SetCtrlVal(hSCALEAXISP, SCALEAXISP_YMAX, yMax);
    SetCtrlVal(hSCALEAXISP, SCALEAXISP_YMIN, yMin);
    SetCtrlVal(hSCALEAXISP, SCALEAXISP_XMAX, xMax);
    SetCtrlVal(hSCALEAXISP, SCALEAXISP_XMIN, xMin);
}

struct ScaleCase {
    const char* what;
    double yMax, yMin, xMax, xMin;
    bool xApplied, yApplied;
};

TEST_F(ScaleAxisTest, EachAxisAppliedOrRefusedOnItsOwn) {
    const ScaleCase cases[] = {
        {"both valid", 1500, 100, 1800, 200, true, true},
        {"X equal: message, Y still applied", 1400, 50, 100, 100, false, true},
        {"Y reversed: message, X still applied", 10, 20, 1700, 300, true, false},
        {"both wrong: two messages", 5, 5, 1, 2, false, false},
    };
    DisplayPanel(hSCALEAXISP);
    for (const ScaleCase& c : cases) {
        SetAxisScalingMode(hCALIBP3, CALIBP3_GRAPH, VAL_XAXIS, VAL_MANUAL, -7, 7);
        SetAxisScalingMode(hCALIBP3, CALIBP3_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, -9, 9);
        SetFields(c.yMax, c.yMin, c.xMax, c.xMin);
        UiTest_ClearPopups();
        // The operator commits one of the fields.
        ASSERT_EQ(UiTest_Commit(hSCALEAXISP, SCALEAXISP_XMIN), 1) << c.what;

        std::vector<std::string> want;
        if (!c.xApplied) want.push_back(kXMessage);
        if (!c.yApplied) want.push_back(kYMessage);
        ASSERT_EQ(UiTest_Popups().size(), want.size()) << c.what;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(UiTest_Popups()[i].title, "ATTENTION!") << c.what;
            EXPECT_EQ(UiTest_Popups()[i].text, want[i]) << c.what;
        }
        double lo, hi;
        GraphRange(QCPAxis::atBottom, &lo, &hi);
        EXPECT_DOUBLE_EQ(lo, c.xApplied ? c.xMin : -7) << c.what;
        EXPECT_DOUBLE_EQ(hi, c.xApplied ? c.xMax : 7) << c.what;
        GraphRange(QCPAxis::atLeft, &lo, &hi);
        EXPECT_DOUBLE_EQ(lo, c.yApplied ? c.yMin : -9) << c.what;
        EXPECT_DOUBLE_EQ(hi, c.yApplied ? c.yMax : 9) << c.what;
    }
    UiTest_ClearPopups();
}

TEST_F(ScaleAxisTest, ResetWritesTheDefaultsAndAppliesThem) {
    DisplayPanel(hSCALEAXISP);
    SetFields(10, 20, 30, 40);
    ASSERT_EQ(UiTest_Commit(hSCALEAXISP, SCALEAXISP_RESET), 1);
    const struct {
        int ctrl;
        double value;
    } fields[] = {
        {SCALEAXISP_YMAX, 2200}, {SCALEAXISP_YMIN, 0}, {SCALEAXISP_XMAX, 2100}, {SCALEAXISP_XMIN, 0}};
    for (const auto& f : fields) {
        double v = -1;
        GetCtrlVal(hSCALEAXISP, f.ctrl, &v);
        EXPECT_DOUBLE_EQ(v, f.value) << f.ctrl;
    }
    double lo, hi;
    GraphRange(QCPAxis::atBottom, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, 0.0);
    EXPECT_DOUBLE_EQ(hi, 2100.0);
    GraphRange(QCPAxis::atLeft, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, 0.0);
    EXPECT_DOUBLE_EQ(hi, 2200.0);
    EXPECT_TRUE(UiTest_Popups().empty());
}

TEST_F(ScaleAxisTest, CloseButtonAndWindowCloseHideIt) {
    int visible = -1;
    DisplayPanel(hSCALEAXISP);
    ASSERT_EQ(UiTest_Commit(hSCALEAXISP, SCALEAXISP_CLOSE), 1);
    GetPanelAttribute(hSCALEAXISP, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0);
    DisplayPanel(hSCALEAXISP);
    UiTest_PanelEvent(hSCALEAXISP, EVENT_CLOSE);
    GetPanelAttribute(hSCALEAXISP, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0);
}

} // namespace
