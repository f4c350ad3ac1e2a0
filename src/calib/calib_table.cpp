// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration table on CALIBP2: its buttons, the calculation of the line of
// best fit and its graph on CALIBP3.
#include "calib/calib_table.h"

#include "calib/bestfit.h"
#include "calib/calib_codec.h"
#include "calib/calib_exchange.h"
#include "calib/calib_file.h"
#include "calib/calib_state.h"
#include "link/com232.h"
#include "live/dataframe.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kSourceFile = 0; // table-source selector: 0 file, 1 and 2 the sensor's table stores
constexpr int kKorvexColumn = 1;
constexpr int kOtherColumn = 2;
constexpr int kCellMessageBytes = 256;
constexpr int kFirstAssignableRow = 2; // rows 1 and 50 are the anchors
constexpr int kLastAssignableRow = kCalibRows - 1;
constexpr double kDisabledCell = -1.0;
constexpr double kAnchorLow = 0.0;
constexpr double kAnchorHigh = 2000.0;
constexpr double kTenthsPerUnit = 10.0;
constexpr int kCurveColour = VAL_BLUE;
constexpr int kIdentityColour = VAL_GREEN;
constexpr int kPointColour = VAL_RED;
constexpr const char* kCurveLegend = "correction curve";
constexpr const char* kIdentityLegend = "identity";
constexpr const char* kPointsLegend = "calibration table";

// Plot data of the graph, kept program-wide so the calculation allocates nothing.
double PlotX[kCurveEntries];
double PlotY[kCurveEntries];
double TableCells[kCalibRows][kCalibColumns];
double PointsX[kCalibRows];
double PointsY[kCalibRows];

void SelectCell(int row, int column) {
    SetActiveCtrl(hCALIBP2, CALIBP2_TABLE);
    SetActiveTableCell(hCALIBP2, CALIBP2_TABLE, MakePoint(column, row));
    SetTableSelection(hCALIBP2, CALIBP2_TABLE, MakeRect(row, column, 1, 1));
}

void SelectRow(int row) {
    SetActiveCtrl(hCALIBP2, CALIBP2_TABLE);
    SetActiveTableCell(hCALIBP2, CALIBP2_TABLE, MakePoint(1, row));
    SetTableSelection(hCALIBP2, CALIBP2_TABLE, MakeRect(row, 1, 1, VAL_TO_EDGE));
}

// Tells the operator what is wrong with the table and points at it.
void ReportFault(const BestFitResult& res) {
    switch (res.fault) {
    case kFitAnchorUnset:
        MessagePopup("ATTENTION!", "Cells GF=0.0 and GF=2000.0 must be set! \r\nDefault for row 0 is 0.0! "
                                   "\r\nDefault for row 2000.0 is 2000.0!");
        SelectCell(res.row, res.column);
        break;
    case kFitHalfDisabled:
        MessagePopup("ATTENTION!", "Both cells in a row must be set or disabled (-1).");
        SelectRow(res.row);
        break;
    case kFitOutOfRange:
        MessagePopup("ATTENTION!",
                     "Cells in column KORVEX must lie within 0.0 and 2000.0! \r\nNot used cells "
                     "must be set to -1!");
        SelectCell(res.row, res.column);
        break;
    case kFitNoZeroAnchor:
        MessagePopup("ATTENTION!", "One cell in column KORVEX must be 0.0! \r\nDefault for row 0 is 0.0!");
        SelectCell(res.row, res.column);
        break;
    case kFitNoTopAnchor:
        MessagePopup("ATTENTION!",
                     "One cell in column KORVEX must be 2000.0! \r\nDefault for row 2000.0 is 2000.0!");
        SelectCell(res.row, res.column);
        break;
    case kFitValueOutOfRange:
        MessagePopup("ATTENTION!", "Cells in column OTHER must lie within 0.0 and 6553.5! \r\nNot used cells "
                                   "must be set to -1!");
        SelectRow(res.row);
        break;
    default:
        break;
    }
}

// The table's used rows as points on the curve: GF RAW over the other system's GF.
void PlotTablePoints() {
    int n = 0;
    for (int r = 0; r < kCalibRows; ++r) {
        if (TableCells[r][0] < 0.0 || TableCells[r][1] < 0.0) continue; // a row not used
        PointsX[n] = TableCells[r][0];
        PointsY[n] = TableCells[r][1];
        ++n;
    }
    if (n == 0) return;
    const int plot = PlotXY(hCALIBP3, CALIBP3_GRAPH, PointsX, PointsY, n, VAL_SCATTER, kPointColour);
    SetPlotLegendText(hCALIBP3, CALIBP3_GRAPH, plot, kPointsLegend);
}

void PlotBestFit() {
    for (int i = 0; i < kCurveEntries; ++i) {
        PlotX[i] = i / kTenthsPerUnit;
        PlotY[i] = BestFitCurve[i] / kTenthsPerUnit;
    }
    DeleteGraphPlot(hCALIBP3, CALIBP3_GRAPH, VAL_ALL_PLOTS, VAL_IMMEDIATE_DRAW);
    int plot = PlotXY(hCALIBP3, CALIBP3_GRAPH, PlotX, PlotY, kCurveEntries, VAL_SOLID, kCurveColour);
    SetPlotLegendText(hCALIBP3, CALIBP3_GRAPH, plot, kCurveLegend);
    plot = PlotXY(hCALIBP3, CALIBP3_GRAPH, PlotX, PlotX, kCurveEntries, VAL_SOLID, kIdentityColour);
    SetPlotLegendText(hCALIBP3, CALIBP3_GRAPH, plot, kIdentityLegend);
    PlotTablePoints();
}

} // namespace

void ReadCalibTableCells(double cells[kCalibRows][kCalibColumns]) {
    for (int r = 0; r < kCalibRows; ++r)
        for (int c = 0; c < kCalibColumns; ++c) {
            cells[r][c] = kDisabledCell;
            GetTableCellVal(hCALIBP2, CALIBP2_TABLE, MakePoint(c + 1, r + 1), &cells[r][c]);
        }
}

void WriteCalibTableCells(const double cells[kCalibRows][kCalibColumns]) {
    for (int r = 0; r < kCalibRows; ++r)
        for (int c = 0; c < kCalibColumns; ++c)
            SetTableCellVal(hCALIBP2, CALIBP2_TABLE, MakePoint(c + 1, r + 1), cells[r][c]);
}

void CalculateBestFit() {
    ReadCalibTableCells(TableCells);
    BestFitResult res = BuildBestFitCurve(TableCells, BestFitCurve);
    if (res.fault != kFitOk) {
        ReportFault(res);
        CalibDataValid = 0;
        return;
    }
    PlotBestFit();
    CalibDataValid = 1;
}

// A cell typed in is refused at once when its column cannot take it (a row not
// used is -1), rather than at CALCULATE: the operator sees the column's range.
int CBF_GridMeasuredValues(int, int, int event, int row, int column) {
    if (event != EVENT_COMMIT || (column != kKorvexColumn && column != kOtherColumn)) return 0;
    const Point cell = MakePoint(column, row);
    double typed = 0.0;
    if (GetTableCellVal(hCALIBP2, CALIBP2_TABLE, cell, &typed) < 0) return 0;
    const double low = column == kKorvexColumn ? CalibKorvexMin : CalibOtherMin;
    const double high = column == kKorvexColumn ? CalibKorvexMax : CalibOtherMax;
    if (typed == CalibCellUnused || (typed >= low && typed <= high)) return 0;
    RevertTableCell(hCALIBP2, CALIBP2_TABLE, cell);
    double kept = 0.0;
    GetTableCellVal(hCALIBP2, CALIBP2_TABLE, cell, &kept);
    char message[kCellMessageBytes];
    Fmt(message, sizeof message,
        " Cells in column %s take values from %.1f to %.1f, \n or -1 for a row not used. \n \n %g in row %d "
        "is "
        "not taken: the cell keeps %.1f.",
        column == kKorvexColumn ? "KORVEX" : "OTHER", low, high, typed, row, kept);
    MessagePopup("ATTENTION!", message);
    return 0;
}

int CBF_ButtonAssignCal2(int, int, int event, int, int) {
    if (event != EVENT_COMMIT) return 0;
    Point cell = MakePoint(0, 0);
    GetActiveTableCell(hCALIBP2, CALIBP2_TABLE, &cell);
    if (cell.x == kKorvexColumn && cell.y >= kFirstAssignableRow && cell.y <= kLastAssignableRow)
        SetTableCellVal(hCALIBP2, CALIBP2_TABLE, cell, MeasuredValues.gfRaw);
    else
        MessagePopup("INFO!",
                     "Wrong cell selected! \r\nOnly cells in columne KORVEX can be selected! \r\nCell 0 "
                     "and cell 2000.0 can not be changed! ");
    return 0;
}

int CBF_ButtonResetCalibTable(int, int, int event, int, int) {
    if (event != EVENT_COMMIT) return 0;
    for (int r = 0; r < kCalibRows; ++r)
        TableCells[r][0] = TableCells[r][1] = kDisabledCell;
    TableCells[0][0] = TableCells[0][1] = kAnchorLow;
    TableCells[kCalibRows - 1][0] = TableCells[kCalibRows - 1][1] = kAnchorHigh;
    WriteCalibTableCells(TableCells);
    return 0;
}

int CBF_ButtonReadTableFrom(int, int, int event, int, int) {
    if (event != EVENT_COMMIT) return 0;
    CalibSetBusy(1);
    int source = kSourceFile;
    GetCtrlVal(hCALIBP2, CALIBP2_SOURCE, &source);
    if (source == kSourceFile) {
        LoadCalibFile();
    } else {
        ReadCalibTable(source);
        ShowFmt(CalibShowStatusLine,
                LinkOk == 1 ? "Calibration table read from EEPROM %d"
                            : "Calibration table from EEPROM %d: no answer",
                source);
    }
    CalibSetBusy(0);
    return 0;
}

int CBF_ButtonWriteTableTo(int, int, int event, int, int) {
    if (event != EVENT_COMMIT) return 0;
    CalibSetBusy(1);
    int source = kSourceFile;
    GetCtrlVal(hCALIBP2, CALIBP2_SOURCE, &source);
    static double cells[kCalibRows][kCalibColumns];
    int row = 0, column = 0;
    if (source != kSourceFile) ReadCalibTableCells(cells);
    if (source == kSourceFile) {
        SaveCalibFile();
    } else if (FindCellBeyondStore(cells, &row, &column)) {
        // The store keeps signed tenths: a larger cell would come back changed.
        MessagePopup("ATTENTION!",
                     "Cells of a sensor table must lie within -3276.8 and 3276.7! \r\nThe table "
                     "was not written.");
        SelectCell(row, column);
        ShowFmt(CalibShowStatusLine, "Calibration table to EEPROM %d: not written, a cell is out of range",
                source);
    } else if (ConfirmPopup("CONFIRM!", "Do you want to save \ncalibration table to EEPROM?")) {
        WriteCalibTable(source);
        ShowFmt(CalibShowStatusLine,
                LinkOk == 1 ? "Calibration table written to EEPROM %d"
                            : "Calibration table to EEPROM %d: no answer",
                source);
        if (LinkOk == 1)
            MessagePopup("INFO!", "Calibration table was saved to EE.");
        else
            MessagePopup("ATTENTION!", "Calibration table was NOT saved to EE.");
    }
    CalibSetBusy(0);
    return 0;
}

int CBF_ButtonCalcCalibData(int, int, int event, int, int) {
    if (event != EVENT_COMMIT) return 0;
    CalculateBestFit();
    if (CalibDataValid == 1)
        MessagePopup("INFO!", "Calculation successful. \nCalibration data can be saved to EEPROM of sensor.");
    return 0;
}

int CBF_GraphCalibBuf(int, int, int event, int, int) {
    if (event == EVENT_LEFT_DOUBLE_CLICK) DisplayPanel(hSCALEAXISP);
    return 0;
}
