// Event processing of the waits: a polling pass, and a sleep until an event or
// a deadline. Needs only the core application object, so the link works in a
// program without windows as well.
#include "ui/ui.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

constexpr int kWakeIntervalMs = 1; // longest sleep of ProcessSystemEvents on an empty queue
constexpr double kMsPerSecond = 1000.0;

static QTimer* gWakeTimer = nullptr;
static QTimer* gDeadlineTimer = nullptr; // ends the sleep of WaitForEvents
static bool gWokeByTimer = false;        // the last wake came from the timer, not from an event
static bool gLastCallIdle = false;       // the last ProcessSystemEvents found nothing to do

int ProcessSystemEvents() {
    if (QCoreApplication::instance() == nullptr) {
        return UIE_NOT_INITIALISED;
    }
    // A running 1 ms precise timer bounds the sleep of WaitForMoreEvents: the
    // call handles what is pending at once and otherwise waits for the next
    // event for at most about a millisecond instead of spinning. Only a call that
    // follows an idle one sleeps: a single call between two steps of a sequence
    // (nothing pending, nobody polling) returns at once, while a polling wait
    // sleeps from its second pass on.
    if (gWakeTimer == nullptr) {
        gWakeTimer = new QTimer();
        gWakeTimer->setTimerType(Qt::PreciseTimer);
        gWakeTimer->setSingleShot(true);
        gWakeTimer->setInterval(kWakeIntervalMs);
        QObject::connect(gWakeTimer, &QTimer::timeout, [] { gWokeByTimer = true; });
    }
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return 0;
    }
    gWokeByTimer = false;
    bool handled = false;
    if (gLastCallIdle) {
        if (!gWakeTimer->isActive()) {
            gWakeTimer->start();
        }
        handled = dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } else {
        handled = dispatcher->processEvents(QEventLoop::AllEvents);
    }
    gLastCallIdle = !handled || gWokeByTimer;
    return 0;
}

int WaitForEvents(double untilS) {
    if (QCoreApplication::instance() == nullptr) {
        return UIE_NOT_INITIALISED;
    }
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Timers count whole milliseconds: the sleep ends at the last whole
    // millisecond before the deadline, the rest passes in plain passes.
    const double leftMs = (untilS - Timer()) * kMsPerSecond;
    if (dispatcher == nullptr || leftMs < 1.0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return 0;
    }
    if (gDeadlineTimer == nullptr) {
        gDeadlineTimer = new QTimer();
        gDeadlineTimer->setTimerType(Qt::PreciseTimer);
        gDeadlineTimer->setSingleShot(true);
        QObject::connect(gDeadlineTimer, &QTimer::timeout, [] {});
    }
    gDeadlineTimer->start(static_cast<int>(leftMs));
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    gDeadlineTimer->stop();
    gLastCallIdle = false;
    return 0;
}

void SetPeriodicCall(void (*fn)(), double intervalS) {
    static QTimer* timer = nullptr;
    static void (*call)() = nullptr;
    if (QCoreApplication::instance() == nullptr) return;
    if (timer == nullptr) {
        timer = new QTimer(); // lives as long as the program
        QObject::connect(timer, &QTimer::timeout, []() {
            if (call != nullptr) call();
        });
    }
    call = fn;
    if (fn == nullptr) {
        timer->stop();
        return;
    }
    timer->start(static_cast<int>(intervalS * kMsPerSecond));
}
