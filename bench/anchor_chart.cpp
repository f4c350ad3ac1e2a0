// SPDX-License-Identifier: GPL-3.0-or-later
// The anchor of bench_go_rate: a bare program with one QCustomPlot chart and
// nothing else, the chart the operator sees during GO: its size, its three
// traces of a screen of 101 points, fixed axes (y 0 to 4096, x labels that
// count back from the newest point and so stay where they are), its font and
// the legend in a row of its own above the axis rect. Frames come at the given
// rate and each adds a point per trace; the chart is replotted whole by the
// library at the paint rate (a screen shows at most that many pictures), as
// its realtime technique does. Tuned as far as the library allows: an opaque
// widget whose paint buffer is cleared opaque, no background fill under it,
// one buffer for all layers. Its CPU per frame is what that chart costs at best
// when redrawn whole.
//
//   bench_anchor_chart --size WxH --rate HZ [--paint HZ] [--noise N] --seconds S [--untuned]
//       --paint: replots per second at most (default 60); --noise: +-N counts on
//       every value, as korvex-sim --noise (default 2, its own default)
//       prints "frames N seconds S cpu C xcpu X replots R" (frames added, wall
//       time, its CPU seconds and the X server's over the same time, replots done)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <qcustomplot.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "xserver.h"

namespace {

constexpr int kTraces = 3;
constexpr int kPointsPerScreen = 101;
constexpr double kYMax = 4096.0;
constexpr double kWarmUpS = 0.5;
constexpr double kDefaultPaintHz = 60.0;
constexpr int kDefaultNoise = 2; // counts, as the simulated sensor's default
constexpr int kFontPt = 9;       // the chart's font
constexpr int kLegendPadPx = 4;  // as the program's legend row
constexpr int kLegendPadTopPx = 2;
constexpr int kLegendIconWidthPx = 24;
constexpr int kLegendIconHeightPx = 12;
constexpr double kLegendStretch = 0.001;
constexpr double kLevels[kTraces] = {3000, 3750, 750}; // CH_REF, CH_DIR, CH_DIF of the simulated sensor

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class OpaqueBuffer : public QCPPaintBufferPixmap {
  public:
    using QCPPaintBufferPixmap::QCPPaintBufferPixmap;
    void clear(const QColor&) override { mBuffer.fill(Qt::white); }
};

class Chart : public QCustomPlot {
  public:
    explicit Chart(bool tuned) {
        if (!tuned) return;
        setAttribute(Qt::WA_OpaquePaintEvent);
        setBackground(Qt::NoBrush);
        layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
        mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(
            new OpaqueBuffer(viewport().size(), bufferDevicePixelRatio())));
    }
};

// The names of the traces side by side in a row above the axis rect, in the middle.
void LegendAbove(QCustomPlot* p) {
    QFont small = p->font();
    small.setPointSize(qMax(6, small.pointSize() - 1));
    p->legend->setFont(small);
    p->legend->setBrush(Qt::NoBrush);
    p->legend->setBorderPen(Qt::NoPen);
    p->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    p->legend->setMargins(QMargins(kLegendPadPx, kLegendPadTopPx, kLegendPadPx, 0));
    p->legend->setIconSize(kLegendIconWidthPx, kLegendIconHeightPx);
    auto* row = new QCPLayoutGrid;
    p->plotLayout()->insertRow(0);
    p->plotLayout()->setRowSpacing(0);
    p->plotLayout()->addElement(0, 0, row);
    p->plotLayout()->setRowStretchFactor(0, kLegendStretch);
    row->addElement(0, 0, new QCPLayoutElement(p));
    row->addElement(0, 1, p->legend);
    row->addElement(0, 2, new QCPLayoutElement(p));
    row->setColumnStretchFactor(1, kLegendStretch);
    p->legend->setVisible(true);
}

} // namespace

int main(int argc, char** argv) {
    int width = 606, height = 448;
    double rate = 100, paintHz = kDefaultPaintHz, seconds = 5;
    int noise = kDefaultNoise;
    bool tuned = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--untuned") == 0) tuned = false;
        if (i + 1 >= argc) continue;
        if (std::strcmp(argv[i], "--size") == 0)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (std::strcmp(argv[i], "--rate") == 0)
            rate = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--paint") == 0)
            paintHz = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--noise") == 0)
            noise = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[++i]);
    }
    QApplication app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"), kFontPt);
    Chart chart(tuned);
    chart.setFont(font);
    chart.xAxis->setTickLabelFont(font);
    chart.yAxis->setTickLabelFont(font);
    chart.xAxis->setLabelFont(font);
    chart.yAxis->setLabelFont(font);
    chart.legend->setFont(font);
    chart.setWindowFlag(Qt::FramelessWindowHint);
    chart.resize(width, height);
    const QColor colours[kTraces] = {QColor(0x0000C0), QColor(0xE00000), QColor(0x00A000)};
    const char* names[kTraces] = {"CH_REF", "CH_DIR", "CH_DIF"};
    for (int t = 0; t < kTraces; ++t) {
        QCPGraph* g = chart.addGraph();
        g->setPen(QPen(colours[t]));
        g->setAdaptiveSampling(true);
        g->setName(QString::fromLatin1(names[t]));
    }
    LegendAbove(&chart);
    chart.yAxis->setLabel(QStringLiteral("RAW"));
    chart.yAxis->setRange(0, kYMax);
    chart.xAxis->setRange(-(kPointsPerScreen - 1), 0); // the newest point at 0: the labels stay
    chart.show();

    // a screen of points per trace, the newest last; keys count back from it
    double values[kTraces][kPointsPerScreen] = {};
    int count = 0;
    std::mt19937 random(1);
    std::uniform_int_distribution<int> jitter(-noise, noise);
    QVector<double> keys(kPointsPerScreen), column(kPointsPerScreen);

    long frames = -1, replots = 0;
    bool changed = false;
    double cpu0 = 0, xcpu0 = 0;
    const pid_t xserver = bench::XServerPid();
    QElapsedTimer wall;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(static_cast<int>(std::lround(1000.0 / rate)));
    QObject::connect(&tick, &QTimer::timeout, [&] {
        for (int t = 0; t < kTraces; ++t) {
            std::memmove(values[t], values[t] + 1, sizeof(double) * (kPointsPerScreen - 1));
            values[t][kPointsPerScreen - 1] =
                std::clamp(kLevels[t] + (noise > 0 ? jitter(random) : 0), 0.0, kYMax);
        }
        if (count < kPointsPerScreen) ++count;
        for (int t = 0; t < kTraces; ++t) {
            const int n = count;
            keys.resize(n);
            column.resize(n);
            for (int i = 0; i < n; ++i) {
                keys[i] = -(n - 1 - i);
                column[i] = values[t][kPointsPerScreen - n + i];
            }
            chart.graph(t)->setData(keys, column, true);
        }
        changed = true;
        if (frames >= 0) ++frames;
    });
    QTimer paint;
    paint.setTimerType(Qt::PreciseTimer);
    paint.setInterval(static_cast<int>(std::lround(1000.0 / paintHz)));
    QObject::connect(&paint, &QTimer::timeout, [&] {
        if (!changed) return;
        changed = false;
        chart.replot();
        if (frames >= 0) ++replots;
    });
    tick.start();
    paint.start();
    QTimer::singleShot(static_cast<int>(kWarmUpS * 1000), [&] {
        frames = 0;
        replots = 0;
        cpu0 = CpuSeconds();
        xcpu0 = bench::ProcessCpuSeconds(xserver);
        wall.start();
    });
    QTimer::singleShot(static_cast<int>((kWarmUpS + seconds) * 1000), [&] {
        const double xcpu = xserver > 0 ? bench::ProcessCpuSeconds(xserver) - xcpu0 : -1;
        std::printf("frames %ld seconds %.4f cpu %.4f xcpu %.4f replots %ld\n", frames,
                    wall.nsecsElapsed() / 1e9, CpuSeconds() - cpu0, xcpu, replots);
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
