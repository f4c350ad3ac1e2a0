// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one sample on the graph panel, on the screen, at two lengths of the
// record: the panel is filled hidden up to the length, then shown, and each of
// the next samples is appended and painted on the screen before the next one
// comes. A sample that is never painted ends it with status 1.
//
//   bench_graph_panel [--rounds R] [--samples K] [--at N]... [--shot PREFIX]
//       default 5 rounds of K 200 at 1000 and 65000; --shot saves the window at
//       each length as PREFIX-N.png
//
// With a display (e.g. under xvfb-run) the panel is a real window, else offscreen.
#include <QApplication>
#include <QEvent>
#include <QTimer>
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

// Counts the paints of the graph: what the operator waits for is the graph on the screen.
class PaintCounter : public QObject {
  public:
    long paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Appends samples and waits until each is painted before the next; a sample
// whose painting never comes ends the benchmark (ok false).
Cost MeasureSamples(QCustomPlot* plot, int samples, bool* ok) {
    PaintCounter painted;
    plot->installEventFilter(&painted);
    std::vector<double> wall;
    *ok = true;
    const double cpu0 = bench::CpuSeconds();
    for (int i = 0; i < samples && *ok; ++i) {
        NextFrame();
        const long before = painted.paints;
        const double t0 = Timer();
        AppendGraphSample();
        QTimer giveUp; // wakes the wait below when no painting comes
        giveUp.setSingleShot(true);
        giveUp.start(static_cast<int>(kMaxSettleS * 1000));
        while (painted.paints == before && Timer() - t0 < kMaxSettleS)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (painted.paints == before) {
            std::fprintf(stderr, "sample %d was not painted within %.1f s: the graph is not drawn\n", i + 1,
                         kMaxSettleS);
            *ok = false;
        }
        wall.push_back(1000.0 * (Timer() - t0));
    }
    const double cpu = bench::CpuSeconds() - cpu0;
    plot->removeEventFilter(&painted);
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
            bool painted = false;
            const Cost cost = MeasureSamples(plot, samples, &painted);
            if (!painted) return 1;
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
