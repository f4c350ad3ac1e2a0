// SPDX-License-Identifier: GPL-3.0-or-later
// Loading panels: resource file lookup and failures, callbacks, constants, child panels.
#include "ui_fixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <qcustomplot.h>

#include <cstdlib>
#include <utility>
#include <vector>

TEST_F(UiTest, LoadFailuresAreNegativeAndLeaveNothingBehind) {
    QTemporaryDir tmp;
    QString junk = tmp.filePath("junk.uir");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no resource file\0\x01\x02", 27);
    f.close();
    QString truncated = tmp.filePath("cut.uir");
    QFile whole(QString::fromStdString(FixtureUir()));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray bytes = whole.readAll();
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 3));
    cut.close();

    struct Case {
        const char* what;
        std::string file;
        int panel;
    } cases[] = {
        {"missing file", tmp.filePath("nothere.uir").toStdString(), TESTP},
        {"bare name not beside the program", "nothere.uir", TESTP},
        {"not a resource file", junk.toStdString(), TESTP},
        {"truncated resource file", truncated.toStdString(), TESTP},
        {"unknown callback name", FixtureUir(), BADCBP},
        {"panel not in the file", FixtureUir(), NOFILEP},
        {"panel constant not registered", FixtureUir(), 99},
    };
    for (const Case& c : cases) {
        EXPECT_LT(LoadPanel(0, c.file.c_str(), c.panel), 0) << c.what;
    }
    // A failed load holds no slot: the next panel still loads and works.
    int p = LoadTestPanel();
    EXPECT_EQ(SetCtrlVal(p, TESTP_NUM, 1.5), 0);
}

TEST_F(UiTest, BareNameIsFoundWhereKorvexUirPoints) {
    std::string uir = FixtureUir();
    std::string dir = uir.substr(0, uir.rfind('/'));
    setenv("KORVEX_UIR", dir.c_str(), 1);
    int p = LoadPanel(0, "ui_fixture.uir", TESTP);
    unsetenv("KORVEX_UIR");
    EXPECT_GT(p, 0);
}

TEST_F(UiTest, EveryConstantResolvesToItsKindAndChartsAreRealPlots) {
    int p = LoadTestPanel();
    for (int c = TESTP_BUTTON; c <= TESTP_BAR; c++) {
        EXPECT_NE(UiTest_Widget(p, c), nullptr) << c;
        EXPECT_EQ(UiTest_CheckCtrlKind(p, c), 1) << c;
    }
    EXPECT_STREQ(UiTest_Widget(p, TESTP_STRIP)->metaObject()->className(), "QCustomPlot");
    EXPECT_EQ(UiTest_Widget(p, 999), nullptr);
    EXPECT_EQ(SetCtrlVal(p, 999, 1.0), UIE_CTRL_NOT_FOUND);
    EXPECT_EQ(SetCtrlVal(p + 20, TESTP_NUM, 1.0), UIE_BAD_HANDLE);
}

TEST_F(UiTest, ChildPanelsSitInTheParentAndGoWithIt) {
    int p = LoadTestPanel();
    int c = LoadPanel(p, FixtureUir().c_str(), CHILDP);
    ASSERT_GT(c, 0);
    EXPECT_NE(c, p);
    QWidget* cw = UiTest_PanelWidget(c);
    EXPECT_EQ(cw->parentWidget(), UiTest_PanelWidget(p));
    EXPECT_EQ(SetPanelPos(c, 119, 8), 0);
    EXPECT_EQ(cw->pos(), QPoint(8, 119));
    DisplayPanel(p);
    DisplayPanel(c);
    EXPECT_TRUE(cw->isVisible());
    EXPECT_EQ(UiTest_Commit(c, CHILDP_OK), 1);
    ASSERT_EQ(EventsOf(CHILDP_OK), std::vector<int>{EVENT_COMMIT});
    EXPECT_EQ(gEvents.back().panel, c);

    EXPECT_EQ(SetPanelAttribute(p, ATTR_TITLE, "KORVEX-2DEV-Rerer V4.8"), 0);
    char title[8];
    EXPECT_EQ(GetPanelAttribute(p, ATTR_TITLE, title, sizeof title), 0);
    EXPECT_STREQ(title, "KORVEX-"); // bounded
    EXPECT_EQ(DiscardPanel(p), 0);
    EXPECT_EQ(UiTest_PanelWidget(c), nullptr);
    EXPECT_EQ(DisplayPanel(c), UIE_BAD_HANDLE);
}

// A screen reader asks for the interface of each control; a discarded panel
// takes them all with it, so a widget built later where one of its widgets was
// is not handed a dead widget's interface.
TEST_F(UiTest, ADiscardedPanelLeavesNoAccessibleInterfaceBehind) {
    int p = LoadTestPanel();
    int c = LoadPanel(p, FixtureUir().c_str(), CHILDP);
    ASSERT_GT(c, 0);
    std::vector<std::pair<int, QAccessible::Id>> ids;
    auto ask = [&ids](int panel, int ctrl) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(UiTest_Widget(panel, ctrl));
        ASSERT_NE(a, nullptr) << ctrl;
        ids.emplace_back(ctrl, QAccessible::uniqueId(a));
    };
    for (int ctrl = TESTP_BUTTON; ctrl <= TESTP_SEND; ctrl++)
        ask(p, ctrl);
    ask(c, CHILDP_OK);
    ASSERT_EQ(DiscardPanel(p), 0);
    for (const auto& [ctrl, id] : ids)
        EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr) << "control " << ctrl;
}

TEST_F(UiTest, PanelImageIsWrittenOffscreen) {
    int p = LoadTestPanel();
    double pts[30];
    for (int i = 0; i < 30; i++) {
        pts[i] = 100.0 * (i % 3) + i;
    }
    PlotStripChart(p, TESTP_STRIP, pts, 30, 0, 0, VAL_DOUBLE);
    // two separate red segments on the graph: (0,0)-(1,1) and (2,0)-(3,1)
    double x1[2] = {0, 1}, y1[2] = {0, 1}, x2[2] = {2, 3}, y2[2] = {0, 1};
    PlotXY(p, TESTP_GRAPH, x1, y1, 2, VAL_THIN_LINE, VAL_RED);
    PlotXY(p, TESTP_GRAPH, x2, y2, 2, VAL_THIN_LINE, VAL_RED);
    SetAxisScalingMode(p, TESTP_GRAPH, VAL_XAXIS, VAL_MANUAL, 0, 3);
    SetAxisScalingMode(p, TESTP_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, 0, 1);
    QTemporaryDir tmp;
    const char* keep = std::getenv("UI_SHOT_DIR"); // to look at the picture
    std::string png = (keep != nullptr ? std::string(keep) : tmp.path().toStdString()) + "/testp.png";
    ASSERT_EQ(UiTest_SavePanelImage(p, png.c_str()), 0);
    QImage img(QString::fromStdString(png));
    EXPECT_EQ(img.width(), 600);
    EXPECT_EQ(img.height(), 440);
    // Red pixels lie on the segments, none on the line between them.
    auto* plot = static_cast<QCustomPlot*>(UiTest_Widget(p, TESTP_GRAPH));
    QPoint origin = plot->geometry().topLeft();
    auto redNear = [&](double x, double y) {
        int px = origin.x() + static_cast<int>(plot->xAxis->coordToPixel(x));
        int py = origin.y() + static_cast<int>(plot->yAxis->coordToPixel(y));
        for (int dx = -2; dx <= 2; dx++) {
            for (int dy = -2; dy <= 2; dy++) {
                QColor c = img.pixelColor(px + dx, py + dy);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(redNear(0.5, 0.5));
    EXPECT_TRUE(redNear(2.5, 0.5));
    EXPECT_FALSE(redNear(1.5, 0.5)); // the plots are not joined
}

// A ring given a font of its own makes its list of choices only when the list
// opens, not at the change of font nor when shown; the list then shows the
// ring's font, also when something asked for the list before it opened (a
// screen reader does) and when the font changes after.
TEST_F(UiTest, ARingMakesItsListWhenTheListOpensInTheRingsFont) {
    const int p = LoadTestPanel();
    auto* ring = qobject_cast<QComboBox*>(UiTest_Widget(p, TESTP_RING));
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(SetCtrlAttribute(p, TESTP_RING, ATTR_TEXT_POINT_SIZE, 15), 0);
    EXPECT_EQ(ring->font().pointSize(), 15);
    DisplayPanel(p);
    QCoreApplication::processEvents();
    EXPECT_EQ(ring->findChild<QAbstractItemView*>(), nullptr) << "the list was made before it opened";
    QAbstractItemView* list = ring->view(); // made now, before it opens
    for (int size : {15, 11}) {
        ASSERT_EQ(SetCtrlAttribute(p, TESTP_RING, ATTR_TEXT_POINT_SIZE, size), 0);
        ring->showPopup();
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->font().pointSize(), size);
        ring->hidePopup();
    }
}
