// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing at the screen's pace. Values reach their widgets at once; the
// drawing of the windows and the redrawing of the charts follow at most once
// per refresh of the screen. A window's request to draw that comes sooner after
// the last drawing waits, and is drawn together with whatever else changed
// meanwhile, one refresh after it was put off at the latest. A steady source
// of frames faster than the screen is so drawn every second or third frame,
// always right after one, and the last frame of a run is on the screen within
// one refresh of its coming.
#include "ui/ui_internal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <qcustomplot.h>

#include <cmath>

namespace {

constexpr double kFallbackRefreshHz = 60.0; // when the screen does not say
constexpr double kMinRefreshHz = 20.0;      // rates outside these are not believed
constexpr double kMaxRefreshHz = 500.0;
constexpr int kMaxPaced = 64; // windows waiting for the next drawing

QElapsedTimer gClock;
double gLastDrawS = -1.0;  // when the windows last drew, on gClock
bool gDrawing = false;     // the pacer itself asks the windows to draw
bool gFlushPosted = false; // a drawing is due and waits for the next pass of events
double gFirstWaitS = -1.0; // the oldest change not yet drawn, -1: none
// Changes closer together than this are one step of their source (one frame).
constexpr double kStepGapS = 0.002;
double gLastChangeS = -1.0, gStepS = -1.0, gPreviousStepS = -1.0;
QTimer* gPutOff = nullptr;
QPointer<QWidget> gWaitingWindows[kMaxPaced];

double NowS() {
    if (!gClock.isValid()) gClock.start();
    return static_cast<double>(gClock.nsecsElapsed()) / 1e9;
}

double RefreshPeriodS() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    double hz = screen != nullptr ? screen->refreshRate() : 0.0;
    if (!(hz >= kMinRefreshHz && hz <= kMaxRefreshHz)) hz = kFallbackRefreshHz;
    return 1.0 / hz;
}

template <typename T> void Note(QPointer<T>* list, T* w) {
    int free = -1;
    for (int i = 0; i < kMaxPaced; i++) {
        if (list[i] == w) return;
        if (list[i].isNull() && free < 0) free = i;
    }
    if (free >= 0) list[free] = w;
}

bool Due() {
    return gLastDrawS < 0.0 || NowS() - gLastDrawS >= RefreshPeriodS();
}

void PutOff() {
    if (gPutOff == nullptr) {
        gPutOff = new QTimer(QCoreApplication::instance());
        gPutOff->setSingleShot(true);
        gPutOff->setTimerType(Qt::PreciseTimer);
        QObject::connect(gPutOff, &QTimer::timeout, [] { FlushPacedDrawing(); });
    }
    // one refresh after the first change that waits
    if (gPutOff->isActive()) return;
    gFirstWaitS = NowS();
    gPutOff->start(static_cast<int>(std::ceil(RefreshPeriodS() * 1000.0)));
}

class Pacer : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest || gDrawing) return false;
        auto* window = static_cast<QWidget*>(watched);
        Note(gWaitingWindows, window);
        if (!Due()) {
            PutOff();
            return true; // drawn with the next drawing
        }
        FlushPacedDrawing();
        return true; // drawn just now
    }
};

} // namespace

bool OnScreen(const QWidget* w) {
    return w->isVisible() && !w->window()->isMinimized();
}

void PaceWindow(QWidget* window) {
    static Pacer* pacer = new Pacer(QCoreApplication::instance());
    window->installEventFilter(pacer);
}

void PaceChart(QCustomPlot* plot) {
    plot->update(); // it draws its layers when its window draws
    PaceChange(plot);
}

// A window that put its drawing off asks no more until it has drawn: each
// change looks itself whether the next drawing is due, so the drawing follows
// the change that makes it due (a frame just shown) and not a timer.
void PaceChange(QWidget* w) {
    if (!w->isVisible()) return;
    QWidget* window = w->window();
    if (window->isMinimized()) return; // drawn when it is given back
    Note(gWaitingWindows, window);
    const double now = NowS();
    const bool newStep = now - gLastChangeS > kStepGapS;
    if (newStep) {
        gPreviousStepS = gStepS;
        gStepS = now;
    }
    gLastChangeS = now;
    // A step that comes while an older one waits is drawn with it when the wait
    // would end before the next step: so the drawing returns to the steps of
    // the source after one of them came late, instead of falling between them.
    const bool beforeNextStep = newStep && gFirstWaitS >= 0.0 && gPreviousStepS >= 0.0 &&
                                gFirstWaitS + RefreshPeriodS() < now + (gStepS - gPreviousStepS);
    if (!Due() && !beforeNextStep) {
        PutOff();
    } else if (!gFlushPosted) {
        gFlushPosted = true; // after the change's other steps, at the next pass of events
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                gFlushPosted = false;
                FlushPacedDrawing();
            },
            Qt::QueuedConnection);
    }
}

void FlushPacedDrawing() {
    if (gPutOff != nullptr) gPutOff->stop();
    ShowDeferredValues(false);
    gDrawing = true;
    for (QPointer<QWidget>& w : gWaitingWindows) {
        QWidget* window = w.data();
        w = nullptr;
        if (window != nullptr && window->isVisible()) {
            QEvent draw(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(window, &draw);
        }
    }
    gDrawing = false;
    gLastDrawS = NowS();
    gFirstWaitS = -1.0;
}
