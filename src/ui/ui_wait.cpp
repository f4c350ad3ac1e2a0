// SPDX-License-Identifier: GPL-3.0-or-later
// Event processing of the waits: a polling pass, and a sleep until an event or
// a deadline. Needs only the core application object, so the link works in a
// program without windows as well.
#include "ui/ui.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

#include <chrono>
#include <thread>

constexpr int kWakeIntervalMs = 1; // longest sleep of ProcessSystemEvents on an empty queue
constexpr double kMsPerSecond = 1000.0;
constexpr long long kNsPerSecond = 1000000000LL;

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

#ifdef __linux__
// A timer file wakes the event loop at the deadline to the microsecond, where
// the loop's own timers count whole milliseconds: one wake per wait, and no
// passes that spin through the last millisecond.
static int gDeadlineFd = -2; // -2: not made yet, -1: not available
static QSocketNotifier* gDeadlineNotifier = nullptr;

static bool ArmDeadline(double leftS) {
    if (gDeadlineFd == -2) {
        gDeadlineFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (gDeadlineFd >= 0) {
            gDeadlineNotifier = new QSocketNotifier(gDeadlineFd, QSocketNotifier::Read);
            QObject::connect(gDeadlineNotifier, &QSocketNotifier::activated, [] {
                uint64_t expirations = 0;
                (void)!read(gDeadlineFd, &expirations, sizeof expirations);
            });
        }
    }
    if (gDeadlineFd < 0) return false;
    const auto leftNs = static_cast<long long>(leftS * kNsPerSecond);
    itimerspec at{};
    at.it_value.tv_sec = static_cast<time_t>(leftNs / kNsPerSecond);
    at.it_value.tv_nsec = static_cast<long>(leftNs % kNsPerSecond);
    if (at.it_value.tv_sec == 0 && at.it_value.tv_nsec == 0) at.it_value.tv_nsec = 1;
    return timerfd_settime(gDeadlineFd, 0, &at, nullptr) == 0;
}

static void DisarmDeadline() {
    const itimerspec off{};
    timerfd_settime(gDeadlineFd, 0, &off, nullptr);
    uint64_t expirations = 0;
    (void)!read(gDeadlineFd, &expirations, sizeof expirations); // one that fired unseen
}
#endif

int WaitForEvents(double untilS) {
    if (QCoreApplication::instance() == nullptr) {
        return UIE_NOT_INITIALISED;
    }
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const double leftS = untilS - Timer();
    if (dispatcher == nullptr || leftS <= 0.0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return 0;
    }
    gLastCallIdle = false;
#ifdef __linux__
    if (ArmDeadline(leftS)) {
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        DisarmDeadline();
        return 0;
    }
#endif
    // Elsewhere the loop's timers count whole milliseconds: the loop sleeps the
    // whole ones and wakes at the first event; what is left under a millisecond
    // is slept to the deadline itself, then what came meanwhile is handled.
    const double leftMs = leftS * kMsPerSecond;
    if (leftMs >= 1.0) {
        if (gDeadlineTimer == nullptr) {
            gDeadlineTimer = new QTimer();
            gDeadlineTimer->setTimerType(Qt::PreciseTimer);
            gDeadlineTimer->setSingleShot(true);
            QObject::connect(gDeadlineTimer, &QTimer::timeout, [] {});
        }
        gDeadlineTimer->start(static_cast<int>(leftMs));
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        gDeadlineTimer->stop();
        return 0;
    }
    if (dispatcher->processEvents(QEventLoop::AllEvents)) return 0; // something came: no sleep
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(leftMs));
    dispatcher->processEvents(QEventLoop::AllEvents);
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
