// SPDX-License-Identifier: GPL-3.0-or-later
#include "plant/ticks.h"

#include <QTimer>

namespace {
QTimer* Ticks = nullptr;
void (*TickFn)() = nullptr;
} // namespace

void StartPlantTicks(void (*fn)(), int periodMs) {
    TickFn = fn;
    if (Ticks == nullptr) {
        Ticks = new QTimer();
        QObject::connect(Ticks, &QTimer::timeout, [] {
            if (TickFn != nullptr) TickFn();
        });
    }
    Ticks->start(periodMs);
}

void StopPlantTicks() {
    if (Ticks != nullptr) Ticks->stop();
}
