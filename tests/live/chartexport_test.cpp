// SPDX-License-Identifier: GPL-3.0-or-later
// Every chart of the program saves its picture (PNG, PDF, SVG) and its data (CSV) from its
// EXPORT button; a right click on the button still asks the chart for help.
#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <qcustomplot.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/chartbuffers.h"
#include "live/dataframe.h"
#include "live/graphpanel.h"
#include "live/livedisplay.h"
#include "live/profile.h"
#include "shell/connectpanel.h"
#include "shell/helptexts.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr int kPythonMs = 30000;
constexpr long long kClockStart = 1798951800; // the test's clock, seconds since 1970
constexpr double kStaleWaitS = 5.0;           // longest wait for live values to be taken as old

// A clock reading as an exported file's name writes it.
std::string Stamp(long long epochS) {
    return QDateTime::fromSecsSinceEpoch(epochS).toString("yyyy-MM-dd_HH-mm-ss").toStdString();
}

// Between <tag> and </tag>, the first time.
std::string Element(const std::string& xml, const std::string& tag) {
    const size_t from = xml.find("<" + tag + ">");
    const size_t to = xml.find("</" + tag + ">");
    if (from == std::string::npos || to == std::string::npos || to < from) return "no <" + tag + ">";
    return xml.substr(from + tag.size() + 2, to - from - tag.size() - 2);
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

QToolButton* ExportButton(QWidget* chart) {
    return chart->findChild<QToolButton*>("korvexExport", Qt::FindDirectChildrenOnly);
}

QCustomPlot* Chart(int panel, const char* name) {
    return UiTest_PanelWidget(panel)->findChild<QCustomPlot*>(name);
}

// The chart's data as python's csv module reads it, one row a line, fields joined by |.
std::string PythonCsv(const std::string& file) {
    QProcess p;
    p.start("python3",
            {"-c", "import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='')): print('|'.join(r))",
             QString::fromStdString(file)});
    if (!p.waitForFinished(kPythonMs) || p.exitCode() != 0) return "python3 failed";
    return p.readAllStandardOutput().toStdString();
}

class ChartExport : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsurePanelsLoaded());
        ASSERT_TRUE(dir_.isValid());
        UiTest_ClearPopups();
    }
    void TearDown() override {
        ClearStripChart(hDATAP, DATAP_CHART_RAW);
        UiTest_ClearPopups();
    }
    std::string Path(const char* name) const { return dir_.path().toStdString() + "/" + name; }
    QTemporaryDir dir_;
};

// The strip charts, the profile, the monitor trend, the graph panel's graphs and the
// best-fit graph: each has one EXPORT button with the same four choices.
TEST_F(ChartExport, EveryChartHasTheSameExportButton) {
    int charts = 0;
    for (int panel : {hDATAP, hMONITORP, hGRAPHP, hCALIBP3}) {
        for (QCustomPlot* plot : UiTest_PanelWidget(panel)->findChildren<QCustomPlot*>()) {
            SCOPED_TRACE(plot->objectName().toStdString());
            QToolButton* button = ExportButton(plot);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), "EXPORT");
            ASSERT_NE(button->menu(), nullptr);
            QStringList texts;
            for (QAction* a : button->menu()->actions())
                texts << a->text();
#if defined(KORVEX_HAVE_SVG)
            EXPECT_EQ(texts, (QStringList{"Picture as PNG...", "Picture as PDF...", "Picture as SVG...",
                                          "Data as CSV..."}));
#else
            // without Qt Svg (the Windows build) the menu offers no SVG it could not make
            EXPECT_EQ(texts, (QStringList{"Picture as PNG...", "Picture as PDF...", "Data as CSV..."}));
#endif
            ++charts;
        }
    }
    EXPECT_GE(charts, 5 + 1 + 7 + 1) << "five strip charts on DATAP, the trend, seven graphs, the best fit";
}

// A strip chart of three traces: the picture in each format, the data with one column a trace.
TEST_F(ChartExport, StripChartPictureAndDataInEveryFormat) {
    SetCtrlAttribute(hDATAP, DATAP_CHART_RAW, ATTR_VISIBLE, 1);
    // in colour, whatever age the frames of a test before left the live values at
    LastFrameTime = 0.0;
    LiveValuesStale = 0;
    SetCtrlAttribute(hDATAP, DATAP_CHART_RAW, ATTR_STALE, 0);
    const double samples[] = {1000, 2000, 3000, 1100.5, 2100, 3100, 1200, 2200, 3200};
    ASSERT_GE(PlotStripChart(hDATAP, DATAP_CHART_RAW, samples, 9, 0, 0, VAL_DOUBLE), 0);
    QCustomPlot* plot = Chart(hDATAP, "DATAP_CHART_RAW");
    ASSERT_NE(plot, nullptr);
    plot->resize(400, 300);

    const std::string png = Path("raw.png");
    ASSERT_EQ(SaveChart(hDATAP, DATAP_CHART_RAW, VAL_CHART_PNG, png.c_str()), 0);
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 400);
    EXPECT_GT(image.height(), 300) << "the chart at its size, its title above it";
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.saturation() > 128) ++coloured;
        }
    EXPECT_GT(coloured, 20) << "the traces are drawn";

    const std::string pdf = Path("raw.pdf");
    ASSERT_EQ(SaveChart(hDATAP, DATAP_CHART_RAW, VAL_CHART_PDF, pdf.c_str()), 0);
    EXPECT_EQ(ReadAll(pdf).rfind("%PDF-", 0), 0u);

    const std::string svg = Path("raw.svg");
#if defined(KORVEX_HAVE_SVG)
    ASSERT_EQ(SaveChart(hDATAP, DATAP_CHART_RAW, VAL_CHART_SVG, svg.c_str()), 0);
    const std::string svgText = ReadAll(svg);
    EXPECT_NE(svgText.find("<svg"), std::string::npos);
    EXPECT_NE(svgText.find("<path") == std::string::npos ? svgText.find("<polyline") : 0, std::string::npos)
        << "lines in the picture";
    EXPECT_NE(svgText.find("CH_REF"), std::string::npos) << "the legend's text is text";
#else
    EXPECT_LT(SaveChart(hDATAP, DATAP_CHART_RAW, VAL_CHART_SVG, svg.c_str()), 0) << "refused, not faked";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(svg)));
#endif

    const std::string csv = Path("raw.csv");
    ASSERT_EQ(SaveChart(hDATAP, DATAP_CHART_RAW, VAL_CHART_CSV, csv.c_str()), 0);
    const std::string rows = PythonCsv(csv);
    // the x column is named as the chart's x axis is captioned (a strip chart without one counts samples)
    const QString xCaption = plot->xAxis->label();
    EXPECT_EQ(rows.substr(0, rows.find('\n')),
              (xCaption.isEmpty() ? std::string("SAMPLE") : xCaption.toStdString()) + "|CH_REF|CH_DIR|CH_DIF")
        << rows;
    EXPECT_NE(rows.find("|1100.5|2100|3100\n"), std::string::npos) << rows;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 4) << rows;
    // with KORVEX_SHOT_DIR set, the files stay there to be looked at
    const QString shots = qEnvironmentVariable("KORVEX_SHOT_DIR");
    if (!shots.isEmpty())
        for (const std::string& f : {png, pdf, svg, csv})
            if (QFileInfo::exists(QString::fromStdString(f)))
                QFile::copy(QString::fromStdString(f),
                            shots + "/export_" + QFileInfo(QString::fromStdString(f)).fileName());
}

// A strip chart's x column is its x axis: the same caption and the same values, steps
// or seconds back from the newest point, not the count of points plotted since the start.
TEST_F(ChartExport, StripChartDataHasTheXOfItsAxis) {
    struct Case {
        double secondsPerStep;
        const char* caption;
        const char* oldest; // x of the first row, 100 steps back
        const char* lastRows;
    };
    const Case cases[] = {
        {0.0, "FRAMES", "-100", "-2|10|20|30\n-1|11|21|31\n0|12|22|32\n"},
        {0.02, "TIME [s]", "-2", "-0.04|10|20|30\n-0.02|11|21|31\n0|12|22|32\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        ClearStripChart(hDATAP, DATAP_CHART_RAW);
        const double old[] = {1, 2, 3};
        for (int k = 0; k < 250; ++k) // the chart has plotted far more points than it shows
            ASSERT_EQ(PlotStripChart(hDATAP, DATAP_CHART_RAW, old, 3, 0, 0, VAL_DOUBLE), 0);
        SetCtrlAttribute(hDATAP, DATAP_CHART_RAW, ATTR_XAXIS_GAIN, c.secondsPerStep);
        SetCtrlAttribute(hDATAP, DATAP_CHART_RAW, ATTR_XNAME, c.caption);
        const double newest[] = {10, 20, 30, 11, 21, 31, 12, 22, 32};
        ASSERT_EQ(PlotStripChart(hDATAP, DATAP_CHART_RAW, newest, 9, 0, 0, VAL_DOUBLE), 0);
        const std::string csv = Path("raw.csv");
        ASSERT_EQ(SaveChart(hDATAP, DATAP_CHART_RAW, VAL_CHART_CSV, csv.c_str()), 0);
        const std::string rows = PythonCsv(csv);
        EXPECT_EQ(rows.substr(0, rows.find('\n')), std::string(c.caption) + "|CH_REF|CH_DIR|CH_DIF");
        const size_t second = rows.find('\n') + 1;
        EXPECT_EQ(rows.substr(second, rows.find('|', second) - second), c.oldest) << rows;
        ASSERT_GE(rows.size(), std::strlen(c.lastRows));
        EXPECT_EQ(rows.substr(rows.size() - std::strlen(c.lastRows)), c.lastRows);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 1 + 101)
            << "a row for each point on the screen";
    }
    SetCtrlAttribute(hDATAP, DATAP_CHART_RAW, ATTR_XAXIS_GAIN, 0.0);
    SetCtrlAttribute(hDATAP, DATAP_CHART_RAW, ATTR_XNAME, "");
}

// The graph panel's data: one row a recorded sample, the first one too (it is drawn
// as a line of two equal points).
TEST_F(ChartExport, GraphPanelDataHasOneRowASample) {
    MeasuredValues = MeasuredFrame{};
    ClearGraphPanel();
    for (uint16_t norm : {600, 610, 620, 630, 640}) {
        MeasuredValues.norm = norm;
        AppendGraphSample();
    }
    const std::string csv = Path("norm.csv");
    ASSERT_EQ(SaveChart(hGRAPHP, GRAPHP_GRAPH_NORM, VAL_CHART_CSV, csv.c_str()), 0);
    EXPECT_EQ(PythonCsv(csv), "SAMPLE|NORM\n0|600\n1|610\n2|620\n3|630\n4|640\n");
    ClearGraphPanel();
}

// A graph of two plots with different x: one row a point, named by its plot; the quoting
// of a name with a comma is the CSV reader's to undo.
TEST_F(ChartExport, GraphDataHasOneRowAPointNamedByItsPlot) {
    const double x1[] = {0, 1, 2};
    const double y1[] = {0, 10, 20};
    const double x2[] = {0.5, 1.5};
    const double y2[] = {5, 15.25};
    const int a = PlotXY(hCALIBP3, CALIBP3_GRAPH, x1, y1, 3, VAL_THIN_LINE, VAL_BLUE);
    const int b = PlotXY(hCALIBP3, CALIBP3_GRAPH, x2, y2, 2, VAL_THIN_LINE, VAL_RED);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    SetPlotLegendText(hCALIBP3, CALIBP3_GRAPH, a, "curve, fitted");
    SetPlotLegendText(hCALIBP3, CALIBP3_GRAPH, b, "identity");
    const std::string csv = Path("bestfit.csv");
    ASSERT_EQ(SaveChart(hCALIBP3, CALIBP3_GRAPH, VAL_CHART_CSV, csv.c_str()), 0);
    const std::string rows = PythonCsv(csv);
    DeleteGraphPlot(hCALIBP3, CALIBP3_GRAPH, -1, 1);
    EXPECT_EQ(rows.substr(0, rows.find('\n')).rfind("SERIES|", 0), 0u) << rows;
    EXPECT_NE(rows.find("curve, fitted|2|20\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("identity|1.5|15.25\n"), std::string::npos) << rows;
}

// The operator's way: the button's menu, the file dialog, the confirmation of a file that
// exists, and a file that cannot be written said in the program's words.
TEST_F(ChartExport, MenuSavesAsksBeforeReplacingAndSaysWhenItCannot) {
    QCustomPlot* plot = Chart(hMONITORP, "MONITORP_CHART");
    ASSERT_NE(plot, nullptr);
    QAction* csvAction = ExportButton(plot)->menu()->actions().last();
    const std::string file = Path("trend.csv");
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, file.c_str());
    UiTest_SetClock(kClockStart, 0);
    csvAction->trigger();
    UiTest_SetClock(0, 0);
    EXPECT_EQ(ReadAll(file), "PARTS,GF\r\n") << "an empty trend: its header";
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].kind, "file");
    EXPECT_EQ(UiTest_Popups()[0].text, "GF_TREND_GF_" + Stamp(kClockStart) + ".csv");

    std::ofstream(file) << "kept";
    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, file.c_str());
    UiTest_QueueConfirm(0);
    csvAction->trigger();
    EXPECT_EQ(ReadAll(file), "kept");

    UiTest_ClearPopups();
    const std::string nowhere = Path("no/such/folder/trend.csv");
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, nowhere.c_str());
    csvAction->trigger();
    ASSERT_EQ(UiTest_Popups().size(), 2u);
    EXPECT_EQ(UiTest_Popups()[1].title, "ATTENTION!");
    EXPECT_EQ(UiTest_Popups()[1].text, "The chart could not be saved! \n" + nowhere);
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

// The dialog proposes the chart's caption, its signal and the date and time as the
// name, in the data folder; after a file was chosen, it starts at that file, as
// long as its folder is there.
TEST_F(ChartExport, ProposesCaptionSignalAndTimeInTheDataFolder) {
    UiTest_SetProjectDir(dir_.path().toUtf8().constData()); // the data folder, as the program's own
    char dataDir[1024] = "";
    ASSERT_EQ(GetDataDir(dataDir, sizeof dataDir), 0);
    const struct {
        int panel;
        const char* chart;
        const char* name; // before the date and time
    } cases[] = {
        {hDATAP, "DATAP_CHART_NORM", "CHARTS_NORM_"},
        {hDATAP, "DATAP_CHART_PROFILE", "CHARTS_PROFILE_"},
        {hGRAPHP, "GRAPHP_GRAPH_CHREF", "RECORDED_SIGNALS_CH_REF_"},
        {hMONITORP, "MONITORP_CHART", "GF_TREND_GF_"},
        {hCALIBP3, "CALIBP3_GRAPH", "BEST_FIT_CURVE_GF_OTHER_SYSTEM_"},
    };
    for (const auto& c : cases) {
        for (int format = 0; format < 4; ++format) {
            SCOPED_TRACE(std::string(c.chart) + " " + std::to_string(format));
            UiTest_ClearPopups();
            UiTest_QueueFileSelect(VAL_NO_FILE_SELECTED, "");
            UiTest_SetClock(kClockStart + format, 0);
            ExportButton(Chart(c.panel, c.chart))->menu()->actions().at(format)->trigger();
            UiTest_SetClock(0, 0);
            ASSERT_EQ(UiTest_Popups().size(), 1u);
            const char* suffix[] = {".png", ".pdf", ".svg", ".csv"};
            EXPECT_EQ(UiTest_Popups()[0].text, c.name + Stamp(kClockStart + format) + suffix[format]);
            EXPECT_EQ(UiTest_Popups()[0].dir, dataDir);
        }
    }
    const std::string chosen = Path("norm.csv");
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, chosen.c_str());
    ExportButton(Chart(hDATAP, "DATAP_CHART_NORM"))->menu()->actions().at(3)->trigger();
    UiTest_ClearPopups();
    UiTest_QueueFileSelect(VAL_NO_FILE_SELECTED, "");
    ExportButton(Chart(hDATAP, "DATAP_CHART_NORM"))->menu()->actions().at(3)->trigger();
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].dir, chosen) << "where the operator saved last";
    UiTest_SetProjectDir("");
}

// A picture's title names the chart and its signal, the time its values span and
// the sensor they came from: a record's first to last sample, the frames on a live
// chart, the time a profile was read; a chart without times names the sensor only.
TEST_F(ChartExport, PictureTitleNamesTheTimeSpanAndTheSensor) {
    std::snprintf(IdentText, sizeof IdentText, "KORVEX TEST\x01");
    EscapeSensorText(IdentText, IdentShown, sizeof IdentShown); // as a connect leaves it
    std::snprintf(SensorId, sizeof SensorId, "LINE 4");
    // Timer() starts with the process: the times lie after the export, not before it,
    // which the title's reckoning from the clock's time of the export takes alike.
    const auto at = [](long long secondsOn) {
        return QDateTime::fromSecsSinceEpoch(kClockStart + secondsOn)
            .toString("yyyy-MM-dd HH:mm:ss")
            .toStdString();
    };
    const auto clock = [](long long secondsOn) {
        return QDateTime::fromSecsSinceEpoch(kClockStart + secondsOn).toString("HH:mm:ss").toStdString();
    };
    const struct {
        int panel, ctrl;
        void (*times)(); // the values' times, as the program notes them
        std::string title, about;
    } cases[] = {
        {hGRAPHP, GRAPHP_GRAPH_NORM,
         [] {
             GraphFirstSampleTime = Timer() + 5.0;
             GraphLastSampleTime = Timer() + 125.0;
         },
         "RECORDED SIGNALS - NORM",
         at(5) + " to " + clock(125) + ", sensor KORVEX TEST\\x01, SENSOR ID LINE 4"},
        {hDATAP, DATAP_CHART_GF,
         [] {
             for (int k = 0; k < kChartFrames; ++k)
                 ChartFrameTimes[k] = k < 40 ? -1.0 : Timer() + 1.0 + (k - 40) * 0.05; // 60 frames over 3 s
         },
         "CHARTS - GF", at(1) + " to " + clock(4) + ", sensor KORVEX TEST\\x01, SENSOR ID LINE 4"},
        {hDATAP, DATAP_CHART_PROFILE, [] { ProfileReadTime = Timer() + 60.0; }, "CHARTS - PROFILE",
         at(60) + ", sensor KORVEX TEST\\x01, SENSOR ID LINE 4"},
        {hMONITORP, MONITORP_CHART, [] {}, "GF TREND - GF", "sensor KORVEX TEST\\x01, SENSOR ID LINE 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        c.times();
        const std::string svg = Path("chart.svg");
        UiTest_SetClock(kClockStart, 0);
        ASSERT_EQ(SaveChart(c.panel, c.ctrl, VAL_CHART_SVG, svg.c_str()), 0);
        UiTest_SetClock(0, 0);
        const std::string text = ReadAll(svg);
        EXPECT_EQ(Element(text, "title"), c.title);
        EXPECT_EQ(Element(text, "desc"), c.about);
        // drawn in the picture, above the chart
        EXPECT_NE(text.find(">" + c.title + "<"), std::string::npos);
        EXPECT_NE(text.find(">" + c.about + "<"), std::string::npos);
    }
    std::fill(ChartFrameTimes, ChartFrameTimes + kChartFrames, -1.0);
    ClearGraphPanel();
    ProfileReadTime = -1.0;
    IdentText[0] = '\0';
    IdentShown[0] = '\0';
    SensorId[0] = '\0';
}

// The file dialog holds GO for seconds, long enough for the live values to turn
// old and grey on the screen; the picture shows them as they were when the
// operator asked for it, in colour.
void LiveValuesTurnOld() {
    const double until = Timer() + kStaleWaitS;
    while (LiveValuesStale == 0 && Timer() < until) // the program's check of their age runs meanwhile
        ProcessSystemEvents();
}

TEST_F(ChartExport, PictureShowsTheValuesAsTheyWereWhenAsked) {
    SetCtrlAttribute(hDATAP, DATAP_CHART_RAW, ATTR_VISIBLE, 1);
    NoteLiveFrame(); // a frame just came
    const double samples[] = {1000, 2000, 3000, 1100, 2100, 3100, 1200, 2200, 3200};
    ASSERT_GE(PlotStripChart(hDATAP, DATAP_CHART_RAW, samples, 9, 0, 0, VAL_DOUBLE), 0);
    QCustomPlot* plot = Chart(hDATAP, "DATAP_CHART_RAW");
    plot->resize(400, 300);
    const std::string png = Path("raw.png");
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, png.c_str());
    UiTest_WhileNextFilePopup(LiveValuesTurnOld);
    ExportButton(plot)->menu()->actions().at(0)->trigger();
    int stale = 0;
    GetCtrlAttribute(hDATAP, DATAP_CHART_RAW, ATTR_STALE, &stale);
    EXPECT_EQ(stale, 1) << "the values turned old while the dialog was open";
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).saturation() > 128) ++coloured;
    EXPECT_GT(coloured, 20) << "the traces in their colours";
    ForgetLiveFrames();
}

TEST_F(ChartExport, RightClickOnTheButtonShowsTheChartsHelp) {
    SetCtrlAttribute(hDATAP, DATAP_CHART_GF, ATTR_VISIBLE, 1);
    QCustomPlot* plot = Chart(hDATAP, "DATAP_CHART_GF");
    ASSERT_NE(plot, nullptr);
    QToolButton* button = ExportButton(plot);
    QTest::mouseClick(button, Qt::RightButton);
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].kind, "message");
    const HelpEntry* entry = FindHelpEntry("CBF_GraphGF");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(UiTest_Popups()[0].text, entry->text);
    EXPECT_FALSE(button->menu()->isVisible());
}

} // namespace
