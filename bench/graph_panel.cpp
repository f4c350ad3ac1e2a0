// Cost of one sample on the graph panel, on the screen, at two lengths of the
// record: the panel is filled hidden up to the length, then shown, and each of
// the next samples is appended and drawn before the next one comes.
//
//   bench_graph_panel [--rounds R] [--samples K] [--at N]... [--shot PREFIX]
//       default 5 rounds of K 200 at 1000 and 65000; --shot saves the window at
//       each length as PREFIX-N.png
//
// With a display (e.g. under xvfb-run) the panel is a real window, else offscreen.
#include <QApplication>
#include <QWidget>
#include <qcustomplot.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_util.h"
#include "live/dataframe.h"
#include "live/graphpanel.h"
#include "shell/startup.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kDefaultSamples = 200;
constexpr int kDefaultRounds = 5; // the lengths alternate, round after round
constexpr int kMaxLengths = 8;
constexpr double kMaxSettleS = 1.0; // longest wait for one redraw

int gSample = 0;

// A plausible, changing frame: slow waves with a little jitter.
void NextFrame() {
    const double t = gSample++;
    MeasuredFrame& m = MeasuredValues;
    m.chRef = static_cast<uint16_t>(3000 + 200 * std::sin(t / 300.0) + (gSample * 7919) % 23);
    m.chDir = static_cast<uint16_t>(3750 + 150 * std::sin(t / 170.0) + (gSample * 104729) % 17);
    m.chDif = static_cast<uint16_t>(750 + 50 * std::sin(t / 90.0));
    m.norm = static_cast<uint16_t>(833 + 40 * std::sin(t / 250.0));
    m.intensity = static_cast<uint16_t>(2250 + 100 * std::sin(t / 400.0));
    m.gf = 85.0 + 5.0 * std::sin(t / 500.0);
    m.temp = static_cast<uint16_t>(31 + (gSample / 5000) % 3);
    m.vectorNo = 0;
}

QCustomPlot* VisibleGraph() {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QCustomPlot* p : top->findChildren<QCustomPlot*>())
            if (p->isVisible()) return p;
    return nullptr;
}

struct Cost {
    double wallMs, cpuMs;
};

// Appends samples and lets each be drawn before the next.
Cost MeasureSamples(QCustomPlot* plot, int samples) {
    bool replotted = false;
    const QMetaObject::Connection c =
        QObject::connect(plot, &QCustomPlot::afterReplot, [&] { replotted = true; });
    std::vector<double> wall;
    const double cpu0 = bench::CpuSeconds();
    for (int i = 0; i < samples; ++i) {
        NextFrame();
        replotted = false;
        const double t0 = Timer();
        AppendGraphSample();
        while (!replotted && Timer() - t0 < kMaxSettleS) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(); // the paint of the new picture
        wall.push_back(1000.0 * (Timer() - t0));
    }
    const double cpu = bench::CpuSeconds() - cpu0;
    QObject::disconnect(c);
    return {bench::SpreadOf(wall).median, 1000.0 * cpu / samples};
}

} // namespace

int main(int argc, char** argv) {
    int samples = kDefaultSamples;
    int rounds = kDefaultRounds;
    int lengths[kMaxLengths];
    int nLengths = 0;
    const char* shot = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--samples") == 0)
            samples = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--at") == 0 && nLengths < kMaxLengths)
            lengths[nLengths++] = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--shot") == 0)
            shot = argv[++i];
    }
    if (nLengths == 0) {
        lengths[nLengths++] = 1000;
        lengths[nLengths++] = 65000;
    }
    if (!bench::LoadProgramPanels(argc, argv)) return 1;
    PlacePanels();
    DisplayPanel(hMAINP);
    std::printf("graph panel, %d rounds; in each, %d samples drawn one by one after the record reached each "
                "length:\n",
                rounds, samples);
    std::vector<double> perSample[kMaxLengths], cpu[kMaxLengths], ratio;
    for (int r = 0; r < rounds; ++r) {
        for (int l = 0; l < nLengths; ++l) {
            HidePanel(hGRAPHP);
            ClearGraphPanel();
            gSample = 0;
            while (gSample < lengths[l]) {
                NextFrame();
                AppendGraphSample();
            }
            DisplayPanel(hGRAPHP);
            HidePanel(hDATAP);
            SelectGraphSignal();
            for (int i = 0; i < 20; ++i) // shown and drawn once
                QCoreApplication::processEvents();
            QCustomPlot* plot = VisibleGraph();
            if (!plot) {
                std::fprintf(stderr, "no graph on the screen\n");
                return 1;
            }
            const Cost cost = MeasureSamples(plot, samples);
            std::printf(
                "  round %d at %6d samples: %.3f ms per sample (median wall, append and draw), CPU %.3f ms\n",
                r + 1, lengths[l], cost.wallMs, cost.cpuMs);
            perSample[l].push_back(cost.wallMs);
            cpu[l].push_back(cost.cpuMs);
            if (shot && r == 0) plot->window()->grab().save(QString("%1-%2.png").arg(shot).arg(lengths[l]));
        }
        if (nLengths >= 2) ratio.push_back(perSample[nLengths - 1].back() / perSample[0].back());
    }
    std::printf("summary:\n");
    char what[64];
    for (int l = 0; l < nLengths; ++l) {
        std::snprintf(what, sizeof what, "per sample at %d samples", lengths[l]);
        bench::PrintSpread(what, perSample[l], " ms");
        std::snprintf(what, sizeof what, "CPU per sample at %d samples", lengths[l]);
        bench::PrintSpread(what, cpu[l], " ms");
    }
    if (nLengths >= 2) {
        std::snprintf(what, sizeof what, "ratio at %d / at %d samples", lengths[nLengths - 1], lengths[0]);
        bench::PrintSpread(what, ratio, " x");
    }
    return 0;
}
