// SPDX-License-Identifier: GPL-3.0-or-later
// Event pumping for the link tests.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

inline void PumpFor(double seconds) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
}

inline bool PumpUntil(const std::function<bool()>& done, double seconds) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    return true;
}
