// The anchor of bench_go_rate: a bare program with one QCustomPlot chart and
// nothing else, drawing three traces by the library's realtime technique (a
// timer adds one point per trace, keeps a screen of points, moves the x range
// and replots). Tuned as far as the library allows: an opaque widget whose
// paint buffer is cleared opaque, no background fill under it, one buffer for
// all layers. Its CPU per replot is what one chart of that size costs at best.
//
//   bench_anchor_chart --size WxH --rate HZ --seconds S [--untuned]
//       prints "frames N seconds S cpu C xcpu X" (replots done, wall time, its CPU
//       seconds and the X server's over the same time)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <qcustomplot.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "xserver.h"

namespace {

constexpr int kTraces = 3;
constexpr int kPointsPerScreen = 101;
constexpr double kWarmUpS = 0.5;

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

} // namespace

int main(int argc, char** argv) {
    int width = 1246, height = 764;
    double rate = 100, seconds = 5;
    bool tuned = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--untuned") == 0) tuned = false;
        if (i + 1 >= argc) continue;
        if (std::strcmp(argv[i], "--size") == 0)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (std::strcmp(argv[i], "--rate") == 0)
            rate = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[++i]);
    }
    QApplication app(argc, argv);
    Chart chart(tuned);
    chart.setWindowFlag(Qt::FramelessWindowHint);
    chart.resize(width, height);
    const QColor colours[kTraces] = {QColor(0x0000C0), QColor(0xE00000), QColor(0x00A000)};
    for (const QColor& c : colours) {
        QCPGraph* g = chart.addGraph();
        g->setPen(QPen(c));
        g->setAdaptiveSampling(true);
    }
    chart.xAxis->setLabel(QStringLiteral("TIME [s]"));
    chart.yAxis->setLabel(QStringLiteral("VALUE"));
    chart.yAxis->setRange(0, 4500);
    chart.show();

    long key = 0, frames = -1;
    double cpu0 = 0, xcpu0 = 0;
    const pid_t xserver = bench::XServerPid();
    QElapsedTimer wall;
    QObject::connect(&chart, &QCustomPlot::afterReplot, [&] {
        if (frames >= 0) ++frames;
    });
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(static_cast<int>(std::lround(1000.0 / rate)));
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double t = static_cast<double>(key++);
        chart.graph(0)->addData(t, 3000 + 200 * std::sin(t / 30.0));
        chart.graph(1)->addData(t, 3750 + 150 * std::sin(t / 17.0));
        chart.graph(2)->addData(t, 750 + 50 * std::sin(t / 9.0));
        for (int g = 0; g < kTraces; ++g)
            chart.graph(g)->data()->removeBefore(t - kPointsPerScreen);
        chart.xAxis->setRange(t, kPointsPerScreen - 1, Qt::AlignRight);
        chart.replot();
    });
    tick.start();
    QTimer::singleShot(static_cast<int>(kWarmUpS * 1000), [&] {
        frames = 0;
        cpu0 = CpuSeconds();
        xcpu0 = bench::ProcessCpuSeconds(xserver);
        wall.start();
    });
    QTimer::singleShot(static_cast<int>((kWarmUpS + seconds) * 1000), [&] {
        const double xcpu = xserver > 0 ? bench::ProcessCpuSeconds(xserver) - xcpu0 : -1;
        std::printf("frames %ld seconds %.4f cpu %.4f xcpu %.4f\n", frames, wall.nsecsElapsed() / 1e9,
                    CpuSeconds() - cpu0, xcpu);
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
