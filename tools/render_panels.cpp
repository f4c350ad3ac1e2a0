// SPDX-License-Identifier: GPL-3.0-or-later
// Renders every panel of Korvex2RefV48.uir to a PNG, and the main window with
// its child panels in their places, so that the layout can be looked at.
//
//   QT_QPA_PLATFORM=offscreen render_panels <output dir> [path of Korvex2RefV48.uir]
//
// The resource file is taken from beside the program unless given. Charts get
// the axis ranges, labels and empty traces their properties ask for, as the
// program shows them before the first data arrive.
// The program's names first: on Windows, Qt's headers bring <windows.h>, whose
// macros (DeleteFile) would rename the platform layer's declarations.
#include "ui/panels.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QResource>
#include <QUiLoader>
#include <qcustomplot.h>

#include <cstdio>

namespace {

// Places of the child panels inside MAINP (top, left), in pixels.
constexpr int kLeftTop = 114;
constexpr int kLeftLeft = 8;
constexpr int kRightTop = 126;
constexpr int kRightLeft = 288;

class PanelLoader : public QUiLoader {
  public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        if (className == QLatin1String("QCustomPlot")) {
            auto* plot = new QCustomPlot(parent);
            plot->setObjectName(name);
            return plot;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

void DressCharts(QWidget* panel) {
    const QColor colours[] = {Qt::red, QColor(0, 160, 0), Qt::blue};
    for (QCustomPlot* plot : panel->findChildren<QCustomPlot*>()) {
        bool strip = plot->property("chart").toString() == "strip";
        plot->yAxis->setRange(plot->property("yMin").toDouble(), plot->property("yMax").toDouble());
        if (strip)
            plot->xAxis->setRange(0, plot->property("pointsPerScreen").toInt());
        else
            plot->xAxis->setRange(plot->property("xMin").toDouble(), plot->property("xMax").toDouble());
        for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
            axis->setTickLabelFont(plot->font());
            axis->setLabelFont(plot->font());
        }
        plot->xAxis->setLabel(plot->property("xLabel").toString());
        plot->yAxis->setLabel(plot->property("yLabel").toString());
        int traces = strip ? plot->property("traces").toInt() : 0;
        for (int t = 0; t < traces; ++t)
            plot->addGraph()->setPen(QPen(colours[t % 3]));
        plot->replot();
    }
}

QWidget* Load(const char* name) {
    QFile file(QString(":/panels/%1.ui").arg(name));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    PanelLoader loader;
    QWidget* w = loader.load(&file);
    if (w) DressCharts(w);
    return w;
}

bool Save(QWidget* w, const QString& path) {
    w->show();
    QApplication::processEvents();
    bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toUtf8().constData());
    return ok;
}

// MAINP with one left-hand and one right-hand panel in their places.
bool SaveComposition(const QString& dir, const char* left, const char* right, const char* file) {
    QWidget* mainp = Load("MAINP");
    QWidget* l = Load(left);
    QWidget* r = Load(right);
    if (!mainp || !l || !r) return false;
    l->setParent(mainp);
    l->move(kLeftLeft, kLeftTop);
    r->setParent(mainp);
    r->move(kRightLeft, kRightTop);
    // The title line as the program puts it on the banner at start-up.
    auto* title = new QLabel("KORVEX-2DEV-Rerer V4.8", mainp);
    title->setFont(QFont("DejaVu Sans", 22));
    title->setStyleSheet("color: white;");
    title->adjustSize();
    title->move(286, 14);
    bool ok = Save(mainp, dir + "/" + file);
    delete mainp;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output dir> [Korvex2RefV48.uir]\n", argv[0]);
        return 2;
    }
    QString dir = QString::fromLocal8Bit(argv[1]);
    QString uir = argc > 2 ? QString::fromLocal8Bit(argv[2])
                           : QCoreApplication::applicationDirPath() + "/Korvex2RefV48.uir";
    QDir().mkpath(dir);
    if (!QResource::registerResource(uir)) {
        std::fprintf(stderr, "cannot register %s\n", uir.toUtf8().constData());
        return 1;
    }
    int failures = 0;
    for (int i = 0; i < kPanelDefCount; ++i) {
        QWidget* w = Load(kPanelDefs[i].name);
        if (!w || !Save(w, dir + "/" + kPanelDefs[i].name + ".png")) ++failures;
        delete w;
    }
    if (!SaveComposition(dir, "PARAP", "DATAP", "MAINP_with_PARAP_DATAP.png")) ++failures;
    if (!SaveComposition(dir, "CALIBP2", "CALIBP3", "MAINP_with_CALIBP2_CALIBP3.png")) ++failures;
    if (!SaveComposition(dir, "RECP", "GRAPHP", "MAINP_with_RECP_GRAPHP.png")) ++failures;
    return failures == 0 ? 0 : 1;
}
