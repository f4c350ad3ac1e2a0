// SPDX-License-Identifier: GPL-3.0-or-later
#include "calib_fixture.h"

#include <cstring>

#include "app_fixture.h"
#include "calib/power_search.h"
#include "link/com232.h"
#include "live/dataframe.h"
#include "sim_sensor.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

void ResetSensor(sim::SimSensor* sensor) {
    ResetSensorFaults(sensor);
    sensor->Model().target = sim::SimTarget();
    sensor->Model().target.noise = 0;
}

std::vector<std::vector<uint8_t>> Requests(const sim::SimSensor* sensor, uint16_t command) {
    std::vector<std::vector<uint8_t>> out;
    for (const sim::TraceEntry& e : sensor->Trace())
        if (e.kind == sim::TraceKind::Request && e.command == command) out.push_back(e.bytes);
    return out;
}

uint16_t Word(const std::vector<uint8_t>& frame, int i) {
    if (static_cast<int>(frame.size()) < 2 * i + 2) return 0xDEAD;
    return static_cast<uint16_t>(frame[2 * i] << 8 | frame[2 * i + 1]);
}

void SetCell(int row, int column, double value) {
    SetTableCellVal(hCALIBP2, CALIBP2_TABLE, MakePoint(column, row), value);
}

double Cell(int row, int column) {
    double v = -99.0;
    GetTableCellVal(hCALIBP2, CALIBP2_TABLE, MakePoint(column, row), &v);
    return v;
}

void SetDefaultTable() {
    for (int r = 1; r <= kCalibRows; ++r) {
        SetCell(r, 1, -1.0);
        SetCell(r, 2, -1.0);
    }
    SetCell(1, 1, 0.0);
    SetCell(1, 2, 0.0);
    SetCell(kCalibRows, 1, 2000.0);
    SetCell(kCalibRows, 2, 2000.0);
}

void ReadTable(double cells[kCalibRows][kCalibColumns]) {
    for (int r = 0; r < kCalibRows; ++r)
        for (int c = 0; c < kCalibColumns; ++c)
            cells[r][c] = Cell(r + 1, c + 1);
}

int Dimmed(int panel, int ctrl) {
    int dimmed = -1;
    GetCtrlAttribute(panel, ctrl, ATTR_DIMMED, &dimmed);
    return dimmed;
}

std::vector<std::string> PopupLog() {
    std::vector<std::string> log;
    for (const PopupRecord& p : UiTest_Popups())
        log.push_back(p.title + "|" + p.text);
    return log;
}

void CalibPanels::SetUp() {
    ASSERT_TRUE(EnsurePanelsLoaded());
    UiTest_ClearPopups();
    MeasuredValues = MeasuredFrame{};
    CalibrationSucceeded = 0;
    OtherSystemMode = 0;
    CalibParamsHeld = 0;
    CalibDataValid = 0;
    std::memset(BestFitCurve, 0, sizeof BestFitCurve);
    SetDefaultTable();
    SetCtrlVal(hCALIBP2, CALIBP2_SOURCE, 0);
}

void CalibPanels::TearDown() {
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

void CalibSensor::SetUp() {
    CalibPanels::SetUp();
    sensor_ = ConnectedSensor();
    ASSERT_NE(sensor_, nullptr);
    ResetSensor(sensor_);
    LinkOk = 1;
}
