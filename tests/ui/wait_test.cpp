// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting on ProcessSystemEvents: little CPU, and data is taken within about a millisecond.
#include "ui_fixture.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

// Times this thread gave the processor up of its own accord (slept or waited);
// a busy machine taking it away counts elsewhere.
static long ThreadSleeps() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

// Lets what earlier tests left behind (windows going, their last drawings)
// pass, so that a count of wake-ups is the wait's own: returns when 50 ms
// passed with at most one wake-up, or after 5 s.
static void SettleEvents() {
    const double t0 = Timer();
    while (Timer() - t0 < 5.0) {
        const long before = ThreadSleeps();
        const double quiet0 = Timer();
        while (Timer() - quiet0 < 0.05)
            WaitForEvents(quiet0 + 0.05);
        if (ThreadSleeps() - before <= 1) return;
    }
}

static double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6;
}

TEST_F(UiTest, PollingWaitCostsLittleCpuAndReactsAtOnce) {
    // Another thread sends a byte now and then, like a sensor answering; the
    // main thread waits as the link does: Timer and ProcessSystemEvents in a loop.
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    std::atomic<double> sentAt{0.0};
    std::atomic<bool> stop{false};
    double worst = 0, sum = 0;
    int received = 0;
    QSocketNotifier notifier(sv[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&]() {
        char b;
        if (read(sv[0], &b, 1) == 1) {
            double lag = Timer() - sentAt.load();
            worst = std::max(worst, lag);
            sum += lag;
            received++;
        }
    });
    std::thread sender([&]() {
        while (!stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(37));
            sentAt.store(Timer());
            char b = 1;
            (void)!write(sv[1], &b, 1);
        }
    });
    const double waitS = 3.0;
    long passes = 0;
    double cpu0 = CpuSeconds();
    double t0 = Timer();
    while (Timer() - t0 < waitS) {
        ProcessSystemEvents();
        passes++;
    }
    double cpu = CpuSeconds() - cpu0;
    stop.store(true);
    sender.join();
    close(sv[0]);
    close(sv[1]);
    double share = cpu / waitS;
    double meanLag = received > 0 ? sum / received : 1.0;
    std::printf("[ figures ] 3 s wait: CPU %.1f %% of a core, %ld passes (%.2f ms each), "
                "%d answers, lag mean %.3f ms, worst %.3f ms\n",
                share * 100.0, passes, waitS * 1000.0 / passes, received, meanLag * 1000.0, worst * 1000.0);
    // Bounds that hold on a loaded two-core machine and still tell the faults:
    // a wait that spins costs a whole core; one that sleeps 10 ms or more per
    // pass makes fewer passes and answers late. The figures themselves (a few
    // per cent, about a millisecond) are bench_link_roundtrip's.
    EXPECT_LT(share, 0.5);
    EXPECT_GT(passes, 300);
    EXPECT_GT(received, 40);
    EXPECT_LT(meanLag, 0.02);
}

TEST_F(UiTest, OneCallBetweenTwoStepsDoesNotSleep) {
    // A sequence that processes pending events once between its steps (and not
    // in a polling wait) must not pay the idle sleep every time.
    QTimer tick;
    tick.setSingleShot(true);
    const int steps = 200;
    const long sleeps = ThreadSleeps();
    double t0 = Timer();
    for (int i = 0; i < steps; ++i) {
        tick.start(0); // something happened in this step, as an answer does
        ProcessSystemEvents();
        ProcessSystemEvents(); // the call between two steps: nothing pending
    }
    double perStep = (Timer() - t0) / steps;
    const long slept = ThreadSleeps() - sleeps;
    std::printf("[ figures ] one call between two steps: %.3f ms per step, %ld sleeps\n", perStep * 1000.0,
                slept);
    // Counted, not timed: a loaded machine stretches each step, but only a
    // call that sleeps gives the processor up of its own accord.
    EXPECT_LT(slept, steps / 4);
}

TEST_F(UiTest, WaitForEventsSleepsUntilDataOrItsDeadline) {
    // A byte comes after 50 ms into a wait of 300 ms, then nothing: the wait
    // wakes for the byte at once and otherwise only at its deadline.
    SettleEvents();
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    double receivedAt = 0;
    std::atomic<double> sentAt{0.0};
    QSocketNotifier notifier(sv[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&]() {
        char b;
        if (read(sv[0], &b, 1) == 1) receivedAt = Timer();
    });
    std::thread sender([&]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sentAt.store(Timer());
        char b = 1;
        (void)!write(sv[1], &b, 1);
    });
    const double waitS = 0.3;
    const long wakeups = ThreadSleeps();
    const double t0 = Timer();
    while (Timer() - t0 < waitS)
        WaitForEvents(t0 + waitS);
    const double waited = Timer() - t0;
    const long woken = ThreadSleeps() - wakeups;
    sender.join();
    close(sv[0]);
    close(sv[1]);
    std::printf(
        "[ figures ] 0.3 s wait: ended after %.4f s, %ld wake-ups, byte taken %.3f ms after it was sent\n",
        waited, woken, (receivedAt - sentAt.load()) * 1000.0);
    ASSERT_GT(receivedAt, 0.0);
    // Loose enough for a loaded two-core machine: the byte is taken long
    // before the deadline, the wait ends at it, not a wait later.
    EXPECT_LT(receivedAt - sentAt.load(), 0.1);
    EXPECT_GE(waited, waitS);
    EXPECT_LT(waited, waitS + 0.25);
    EXPECT_LT(woken, 20); // a millisecond clock would wake it about 300 times
}

TEST_F(UiTest, WaitForEventsSleepsToADeadlineBetweenMilliseconds) {
    // Waits as the link's pause and answer waits make them, some ending between
    // two milliseconds: each sleeps to its deadline in a pass or two, instead of
    // spinning through the part that a millisecond clock cannot reach.
    SettleEvents();
    const double waitsMs[] = {0.4, 1.0, 2.3, 9.7, 10.0, 10.95};
    for (double waitMs : waitsMs) {
        long worstPasses = 0;
        double worstLateMs = 0.0;
        double lates[20] = {};
        for (int round = 0; round < 20; ++round) {
            long passes = 0;
            const double t0 = Timer();
            const double until = t0 + waitMs / 1000.0;
            while (Timer() < until) {
                WaitForEvents(until);
                ++passes;
            }
            worstPasses = std::max(worstPasses, passes);
            const double lateMs = (Timer() - until) * 1000.0;
            worstLateMs = std::max(worstLateMs, lateMs);
            lates[round] = lateMs;
        }
        std::sort(lates, lates + 20);
        std::printf("[ figures ] wait of %.2f ms: at most %ld passes, %.3f ms late (median), %.3f ms at most\n",
                    waitMs, worstPasses, lates[10], worstLateMs);
        // A pass that does not sleep lasts microseconds: spinning makes hundreds.
        EXPECT_LE(worstPasses, 4) << waitMs << " ms";
        EXPECT_LT(worstLateMs, 20.0) << waitMs << " ms"; // loose: a loaded machine wakes late
    }
}
