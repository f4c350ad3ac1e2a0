// Every chart of the program saves its picture (PNG, PDF, SVG) and its data (CSV) from its
// EXPORT button; a right click on the button still asks the chart for help.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <qcustomplot.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "live/livedisplay.h"
#include "shell/helptexts.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr int kPythonMs = 30000;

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
    EXPECT_EQ(image.size(), QSize(400, 300));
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
    csvAction->trigger();
    EXPECT_EQ(ReadAll(file), "PARTS,GF\r\n") << "an empty trend: its header";
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].kind, "file");
    EXPECT_EQ(UiTest_Popups()[0].text, "monitorp_chart.csv");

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
