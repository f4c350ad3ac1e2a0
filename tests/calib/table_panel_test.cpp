// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration table on CALIBP2 and the best-fit graph on CALIBP3, with
// the operator's buttons: calculate, assign, reset, file write and read.
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "calib/bestfit.h"
#include "calib_fixture.h"
#include "live/dataframe.h"
#include "shell/eventlog.h"
#include "shell/paths.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

const char kCalcOk[] = "INFO!|Calculation successful. \nCalibration data can be saved to EEPROM of sensor.";
const char kWrongCell[] =
    "INFO!|Wrong cell selected! \r\nOnly cells in columne KORVEX can be selected! \r\nCell 0 "
    "and cell 2000.0 can not be changed! ";
const char kFileRefused[] =
    "ATTENTION!|Calibration table can not be read from file! \nThe file must hold 100 "
    "values. \nThe table was not changed.";

QCustomPlot* BestFitGraph() {
    return qobject_cast<QCustomPlot*>(UiTest_Widget(hCALIBP3, CALIBP3_GRAPH));
}

// The line of the graph drawn in this colour, or nullptr.
QCPGraph* Curve(QCustomPlot* plot, const QColor& colour) {
    for (int i = 0; i < plot->plottableCount(); ++i) {
        auto* curve = qobject_cast<QCPGraph*>(plot->plottable(i));
        if (curve != nullptr && curve->pen().color() == colour) return curve;
    }
    return nullptr;
}

Rect Selection() {
    Rect r = MakeRect(0, 0, 0, 0);
    GetTableSelection(hCALIBP2, CALIBP2_TABLE, &r);
    return r;
}

std::string TempPath(const char* name) {
    return BinDir() + "/" + name;
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

using CalibTable = CalibPanels;

TEST_F(CalibTable, CalculationPlotsCurveAndIdentity) {
    SetCell(2, 1, 100.0);
    SetCell(2, 2, 120.0);
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_CALC), 1);

    EXPECT_EQ(PopupLog(), std::vector<std::string>{kCalcOk});
    EXPECT_EQ(CalibDataValid, 1);
    EXPECT_EQ(BestFitCurve[5], 6);
    EXPECT_EQ(BestFitCurve[1000], 1200);
    EXPECT_EQ(BestFitCurve[20000], 20000);

    QCustomPlot* plot = BestFitGraph();
    ASSERT_NE(plot, nullptr);
    // One blue curve and one green identity line, 20001 points each, in tenths of BestFitCurve,
    // and the table's used rows as red points.
    ASSERT_EQ(plot->plottableCount(), 3);
    QCPGraph* blue = Curve(plot, QColor(0, 0, 255));
    QCPGraph* green = Curve(plot, QColor(0, 255, 0));
    ASSERT_NE(blue, nullptr);
    ASSERT_NE(green, nullptr);
    ASSERT_EQ(blue->data()->size(), kCurveEntries);
    ASSERT_EQ(green->data()->size(), kCurveEntries);
    EXPECT_DOUBLE_EQ(blue->data()->at(1000)->key, 100.0);
    EXPECT_DOUBLE_EQ(blue->data()->at(1000)->value, 120.0);
    EXPECT_DOUBLE_EQ(blue->data()->at(999)->value, 119.8);
    EXPECT_DOUBLE_EQ(blue->data()->at(20000)->value, 2000.0);
    EXPECT_DOUBLE_EQ(green->data()->at(1000)->value, 100.0);
    QCPGraph* red = Curve(plot, QColor(255, 0, 0));
    ASSERT_NE(red, nullptr);
    std::vector<std::pair<double, double>> points;
    for (auto it = red->data()->constBegin(); it != red->data()->constEnd(); ++it)
        points.emplace_back(it->key, it->value);
    EXPECT_EQ(points, (std::vector<std::pair<double, double>>{{0.0, 0.0}, {100.0, 120.0}, {2000.0, 2000.0}}));
    EXPECT_EQ(red->lineStyle(), QCPGraph::lsNone);
    // the legend lies in the graph and names the three
    EXPECT_TRUE(plot->legend->visible());
    EXPECT_EQ(plot->legend->itemCount(), 3);
    EXPECT_EQ(plot->axisRect()->insetLayout()->elementCount(), 1);

    // A second calculation replaces the plots instead of adding to them.
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_CALC), 1);
    EXPECT_EQ(plot->plottableCount(), 3);
    EXPECT_EQ(plot->legend->itemCount(), 3);
    EXPECT_EQ(Curve(plot, QColor(0, 0, 255))->data()->size(), kCurveEntries);
}

struct FaultCase {
    const char* what;
    int row, column;
    double value;
    const char* message;
    Rect selected;
};

TEST_F(CalibTable, FaultsAreShownWithTheCellOrRowSelected) {
    const FaultCase cases[] = {
        {"anchor row 1 column 2", 1, 2, -1.0, kAnchorMsg, {1, 2, 1, 1}},
        {"anchor row 50 column 1", 50, 1, -1.0, kAnchorMsg, {50, 1, 1, 1}},
        {"row 7 half disabled", 7, 1, 55.0, kBothMsg, {7, 1, 1, 2}},
        {"row 9 above the table", 9, 1, 2500.0, kRangeMsg, {9, 1, 1, 1}},
        {"row 1 not at 0.0", 1, 1, 50.0, kZeroMsg, {1, 1, 1, 1}},
        {"row 50 not at 2000.0", 50, 1, 1999.9, kTopMsg, {50, 1, 1, 1}},
        {"row 50 beyond a curve word", 50, 2, 6553.6, kOtherMsg, {50, 1, 1, 2}},
    };
    for (const FaultCase& c : cases) {
        SetDefaultTable();
        ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_CALC), 1); // a valid curve and graph first
        QCustomPlot* plot = BestFitGraph();
        const int graphs = plot->plottableCount();
        if (c.message == kRangeMsg) SetCell(c.row, 2, 300.0);
        SetCell(c.row, c.column, c.value);
        SetActiveTableCell(hCALIBP2, CALIBP2_TABLE, MakePoint(2, 30));
        UiTest_ClearPopups();

        ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_CALC), 1);

        EXPECT_EQ(PopupLog(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(CalibDataValid, 0) << c.what;
        Rect s = Selection();
        EXPECT_EQ(s.top, c.selected.top) << c.what;
        EXPECT_EQ(s.left, c.selected.left) << c.what;
        EXPECT_EQ(s.height, c.selected.height) << c.what;
        EXPECT_EQ(s.width, c.selected.width) << c.what;
        EXPECT_EQ(GetActiveCtrl(hCALIBP2), CALIBP2_TABLE) << c.what;
        // curve and graph stay as the last good calculation left them
        EXPECT_EQ(BestFitCurve[777], 777) << c.what;
        EXPECT_EQ(plot->plottableCount(), graphs) << c.what;
        EXPECT_EQ(Curve(plot, QColor(0, 0, 255))->data()->size(), kCurveEntries) << c.what;
    }
}

// A cell typed beyond its column's range is refused as it is entered, with the
// range named, and keeps what it held; -1 (a row not used) and values within
// the range are taken.
TEST_F(CalibTable, TypedCellBeyondItsColumnIsRefusedAtOnce) {
    struct Case {
        int column;
        double typed;
        double shown;
        const char* message; // nullptr: taken, no message
    } const cases[] = {
        {1, 99999.0, 120.0,
         "ATTENTION!| Cells in column KORVEX take values from 0.0 to 2000.0, \n or -1 for a row not used. \n "
         "\n "
         "99999 in row 9 is not taken: the cell keeps 120.0."},
        {1, 2000.1, 120.0, ""},
        {2, 6553.6, 300.0,
         "ATTENTION!| Cells in column OTHER take values from 0.0 to 6553.5, \n or -1 for a row not used. \n "
         "\n "
         "6553.6 in row 9 is not taken: the cell keeps 300.0."},
        {1, 2000.0, 2000.0, nullptr},
        {2, 6553.5, 6553.5, nullptr},
        {1, -1.0, -1.0, nullptr},
        {2, -2.0, 300.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetDefaultTable();
        SetCell(9, 1, 120.0);
        SetCell(9, 2, 300.0);
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_UserSetCell(hCALIBP2, CALIBP2_TABLE, c.column, 9, c.typed), 1);
        if (c.message == nullptr) {
            EXPECT_TRUE(UiTest_Popups().empty());
        } else if (*c.message != '\0') {
            EXPECT_EQ(PopupLog(), std::vector<std::string>{c.message});
        } else {
            EXPECT_EQ(PopupLog().size(), 1u);
        }
        EXPECT_DOUBLE_EQ(Cell(9, c.column), c.shown);
    }
}

TEST_F(CalibTable, AssignTakesGfRawOnlyIntoInnerKorvexCells) {
    MeasuredValues.gfRaw = 87.3;
    SetActiveTableCell(hCALIBP2, CALIBP2_TABLE, MakePoint(1, 5));
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_ASSIGN), 1);
    EXPECT_DOUBLE_EQ(Cell(5, 1), 87.3);
    EXPECT_TRUE(UiTest_Popups().empty());

    const Point refused[] = {MakePoint(1, 1), MakePoint(1, 50), MakePoint(2, 5)};
    for (Point p : refused) {
        UiTest_ClearPopups();
        SetActiveTableCell(hCALIBP2, CALIBP2_TABLE, p);
        ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_ASSIGN), 1);
        EXPECT_EQ(PopupLog(), std::vector<std::string>{kWrongCell}) << p.x << "," << p.y;
    }
    EXPECT_DOUBLE_EQ(Cell(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(Cell(50, 1), 2000.0);
    EXPECT_DOUBLE_EQ(Cell(5, 2), -1.0);
}

TEST_F(CalibTable, ResetPutsTheDefaultTableBack) {
    for (int r = 1; r <= 50; ++r) {
        SetCell(r, 1, r * 3.0);
        SetCell(r, 2, r * 4.0);
    }
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_RESET), 1);
    EXPECT_DOUBLE_EQ(Cell(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(Cell(1, 2), 0.0);
    for (int r = 2; r <= 49; ++r) {
        EXPECT_DOUBLE_EQ(Cell(r, 1), -1.0) << r;
        EXPECT_DOUBLE_EQ(Cell(r, 2), -1.0) << r;
    }
    EXPECT_DOUBLE_EQ(Cell(50, 1), 2000.0);
    EXPECT_DOUBLE_EQ(Cell(50, 2), 2000.0);
}

TEST_F(CalibTable, FileWriteAndReadRestoreEveryCell) {
    const std::string path = TempPath("calib_roundtrip.cfg");
    std::remove(path.c_str());
    for (int r = 2; r <= 49; ++r) {
        SetCell(r, 1, r * 40.1);
        SetCell(r, 2, r * 39.7);
    }
    SetCell(20, 1, -1.0);
    SetCell(20, 2, -1.0);
    double written[kCalibRows][kCalibColumns];
    ReadTable(written);

    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, path.c_str());
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_WRITE), 1);
    EXPECT_EQ(std::string(CalibFilePath), path);

    // 100 lines of one value each in a field of 10 characters, row by row.
    std::string text = ReadAll(path);
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ASSERT_EQ(line.size(), 10u) << "line " << n << ": '" << line << "'";
        double v = std::stod(line);
        EXPECT_NEAR(v, written[n / 2][n % 2], 1e-9) << "line " << n;
        ++n;
    }
    EXPECT_EQ(n, 100);

    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_RESET), 1);
    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, path.c_str());
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_READ), 1);
    for (int r = 1; r <= 50; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_NEAR(Cell(r, c), written[r - 1][c - 1], 1e-9) << r << "," << c;
    EXPECT_TRUE(UiTest_Popups().size() == 2u); // the two file dialogs
    EXPECT_EQ(Dimmed(hCALIBP2, CALIBP2_READ), 0);
}

// WRITE asks with a save dialog; a table file that is there is replaced only
// after a yes: a no, then a cancelled dialog, leave it as it was.
TEST_F(CalibTable, SaveDialogAsksBeforeAFileIsReplaced) {
    const std::string path = TempPath("calib_kept.cfg");
    {
        std::ofstream f(path, std::ios::binary);
        f << "the old table\r\n";
    }
    SetCell(2, 1, 123.4);
    for (int yes : {0, 1}) {
        UiTest_ClearPopups();
        UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, path.c_str());
        UiTest_QueueConfirm(yes);
        if (!yes) UiTest_QueueFileSelect(VAL_NO_FILE_SELECTED, "");
        ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_WRITE), 1);
        const std::vector<PopupRecord> asked = UiTest_Popups();
        ASSERT_EQ(asked.size(), yes ? 2u : 3u);
        EXPECT_EQ(asked[0].button, "Save");
        EXPECT_EQ(asked[1].title, "CONFIRM!");
        EXPECT_EQ(asked[1].text, " The file already exists: \n " + path + " \n \n Replace it?");
        if (!yes) {
            EXPECT_EQ(ReadAll(path), "the old table\r\n");
        }
    }
    EXPECT_EQ(ReadAll(path).substr(24, 12), "     123.4\r\n") << "row 2, column 1 on line 3";
}

TEST_F(CalibTable, ShortOrUnreadableFileIsRefusedAndTheTableKept) {
    SetCell(3, 1, 33.3);
    SetCell(3, 2, 44.4);
    double before[kCalibRows][kCalibColumns];
    ReadTable(before);
    const std::string shortFile = TempPath("calib_short.cfg");
    const std::string badFile = TempPath("calib_bad.cfg");
    const std::string missing = TempPath("calib_missing.cfg");
    {
        std::ofstream f(shortFile);
        for (int i = 0; i < 60; ++i)
            f << "      12.5\r\n";
        std::ofstream g(badFile);
        for (int i = 0; i < 100; ++i)
            g << (i == 50 ? "     abcde\r\n" : "       1.0\r\n");
    }
    std::remove(missing.c_str());
    for (const std::string& path : {shortFile, badFile, missing}) {
        UiTest_ClearPopups();
        UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, path.c_str());
        ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_READ), 1);
        std::vector<std::string> log = PopupLog();
        ASSERT_EQ(log.size(), 2u) << path;
        EXPECT_EQ(log[1], kFileRefused) << path;
        for (int r = 1; r <= 50; ++r)
            for (int c = 1; c <= 2; ++c)
                ASSERT_DOUBLE_EQ(Cell(r, c), before[r - 1][c - 1]) << path;
    }
}

// 1e70 would be written as a number of 71 characters, which no calibration
// file can hold: typed, the cell is not kept; in a file, the file is refused.
TEST_F(CalibTable, AValueTheFileCannotHoldIsRefusedTypedOrLoaded) {
    // typed: refused at once by the column's range, which every value the file holds lies in
    ASSERT_EQ(UiTest_UserSetCell(hCALIBP2, CALIBP2_TABLE, 2, 7, 6553.5), 1);
    EXPECT_TRUE(PopupLog().empty()) << "a value the file holds is kept";
    EXPECT_DOUBLE_EQ(Cell(7, 2), 6553.5);
    const double kept = Cell(8, 2);
    for (double typed : {1e70, -1e61}) {
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_UserSetCell(hCALIBP2, CALIBP2_TABLE, 2, 8, typed), 1);
        ASSERT_EQ(PopupLog().size(), 1u) << typed;
        EXPECT_EQ(PopupLog()[0].rfind("ATTENTION!| Cells in column OTHER take values from 0.0 to 6553.5", 0),
                  0u)
            << PopupLog()[0];
        EXPECT_DOUBLE_EQ(Cell(8, 2), kept) << typed;
    }

    SetCell(3, 1, 33.3);
    double before[kCalibRows][kCalibColumns];
    ReadTable(before);
    const std::string path = TempPath("calib_huge.cfg");
    {
        std::ofstream f(path);
        for (int i = 0; i < 100; ++i)
            f << (i == 13 ? "      1e70\r\n" : "       1.0\r\n");
    }
    UiTest_ClearPopups();
    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, path.c_str());
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_READ), 1);
    ASSERT_FALSE(PopupLog().empty());
    EXPECT_EQ(PopupLog().back(),
              "ATTENTION!|Calibration table can not be read from file! \nRow 7, column 2 holds a "
              "value outside -1e61 to 1e61. \nThe table was not changed.");
    for (int r = 1; r <= 50; ++r)
        for (int c = 1; c <= 2; ++c)
            ASSERT_DOUBLE_EQ(Cell(r, c), before[r - 1][c - 1]);
}

TEST_F(CalibTable, AWriteThatFailsIsReported) {
    for (const std::string& path : {std::string("/dev/full"), TempPath("missing/CalibData.cfg")}) {
        UiTest_ClearPopups();
        UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, path.c_str());
        ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_WRITE), 1);
        std::vector<std::string> log = PopupLog();
        ASSERT_EQ(log.size(), 2u) << path;
        EXPECT_EQ(log[1],
                  "ATTENTION!|Calibration table can not be written to file! \nThe table was not saved.")
            << path;
    }
}

TEST_F(CalibTable, APathTooLongIsRefusedAndSaid) {
    const std::string before = CalibFilePath;
    const std::string deep = "/tmp/" + std::string(300, 'd') + "/CalibData.cfg";
    for (int button : {CALIBP2_WRITE, CALIBP2_READ}) {
        UiTest_ClearPopups();
        UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, deep.c_str());
        ASSERT_EQ(UiTest_Commit(hCALIBP2, button), 1);
        std::vector<std::string> log = PopupLog();
        ASSERT_EQ(log.size(), 2u) << button;
        EXPECT_EQ(log[1],
                  "ATTENTION!|The path of the chosen file is too long! \nNothing was read or written.");
        EXPECT_EQ(std::string(CalibFilePath), before);
    }
}

TEST_F(CalibTable, CancelledDialogChangesNothing) {
    const std::string before = CalibFilePath;
    SetCell(3, 1, 33.3);
    UiTest_QueueFileSelect(VAL_NO_FILE_SELECTED, "");
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_READ), 1);
    UiTest_QueueFileSelect(VAL_NO_FILE_SELECTED, "");
    ASSERT_EQ(UiTest_Commit(hCALIBP2, CALIBP2_WRITE), 1);
    EXPECT_DOUBLE_EQ(Cell(3, 1), 33.3);
    EXPECT_EQ(std::string(CalibFilePath), before);
    EXPECT_EQ(PopupLog(), (std::vector<std::string>{"CalibTable|CalibData.cfg", "CalibTable|CalibData.cfg"}));
}

TEST_F(CalibTable, RightClickShowsHelpAndStartsNothing) {
    struct Case {
        int panel, ctrl;
        const char* shown;
    };
    const Case cases[] = {
        {hCALIBP2, CALIBP2_READ, "INFO!| Get calibration table from source."},
        {hCALIBP2, CALIBP2_WRITE, "INFO!| Save calibration table to source."},
        {hCALIBP2, CALIBP2_CALC, "INFO!| Checks the calibration table and calculates the line of best fit."},
        {hCALIBP2, CALIBP2_RESET, "INFO!| Set all Cells to -1 (not selected) "},
        {hCALIBP3, CALIBP3_SENDREF2,
         "INFO!| Saves the calibration curve of REF2 to the EEPROM of the sensor."},
    };
    SetCell(3, 1, 33.3);
    SetCell(3, 2, 44.4);
    SetCtrlAttribute(hCALIBP3, CALIBP3_SENDREF2, ATTR_VISIBLE, 1);
    for (const Case& c : cases) {
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_Event(c.panel, c.ctrl, EVENT_RIGHT_CLICK), 1) << c.ctrl;
        EXPECT_EQ(PopupLog(), std::vector<std::string>{c.shown}) << c.ctrl;
    }
    EXPECT_EQ(CalibDataValid, 0);       // no calculation
    EXPECT_DOUBLE_EQ(Cell(3, 1), 33.3); // no reset
}

TEST_F(CalibTable, GraphDoubleClickOpensAxisScaling) {
    HidePanel(hSCALEAXISP);
    ASSERT_EQ(UiTest_Event(hCALIBP3, CALIBP3_GRAPH, EVENT_LEFT_DOUBLE_CLICK), 1);
    int visible = 0;
    GetPanelAttribute(hSCALEAXISP, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
    HidePanel(hSCALEAXISP);
}

} // namespace

namespace {

std::string LastEventText() {
    const std::string e = LastEventCount() > 0 ? LastEvent(LastEventCount() - 1) : "";
    return e.substr(e.find(' ') + 1); // without the time stamp
}

// Each table file written or read, or refused, goes into the event log with its path.
TEST_F(CalibTable, EachTableFileWrittenOrReadIsLogged) {
    const std::string good = TempPath("calib_logged.cfg");
    const std::string shortFile = TempPath("calib_logged_short.cfg");
    const std::string unwritable = TempPath("no-such-folder/calib.cfg");
    std::remove(good.c_str());
    {
        std::ofstream f(shortFile);
        f << "      12.5\r\n";
    }
    struct Case {
        const char* what;
        int button;
        int selected;
        std::string path;
        std::string logged;
    } const cases[] = {
        {"written", CALIBP2_WRITE, VAL_NEW_FILE_SELECTED, good, "Calibration table written to file " + good},
        {"read", CALIBP2_READ, VAL_EXISTING_FILE_SELECTED, good, "Calibration table read from file " + good},
        {"short", CALIBP2_READ, VAL_EXISTING_FILE_SELECTED, shortFile,
         "Calibration table file " + shortFile + ": not read"},
        {"no folder", CALIBP2_WRITE, VAL_NEW_FILE_SELECTED, unwritable,
         "Calibration table file " + unwritable + ": not written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiTest_ClearPopups();
        UiTest_QueueFileSelect(c.selected, c.path.c_str());
        ASSERT_EQ(UiTest_Commit(hCALIBP2, c.button), 1);
        EXPECT_EQ(LastEventText(), c.logged);
    }
    std::remove(good.c_str());
    std::remove(shortFile.c_str());
}

} // namespace
