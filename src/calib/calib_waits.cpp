// SPDX-License-Identifier: GPL-3.0-or-later
#include "calib/calib_waits.h"

#include "link/com232.h"
#include "ui/ui.h"

namespace {
constexpr int kQuietSliceMs = 1; // sleep between clock reads of a quiet wait
} // namespace

void CalibFlushSerialQueues() {
    FlushSerialLink();
}

void CalibWaitProcessingEvents(double seconds) {
    WaitProcessingEvents(seconds);
}

void CalibWaitQuietly(double seconds) {
    const double start = Timer();
    while (Timer() - start < seconds && !EndFlag)
        Sleep(kQuietSliceMs);
}
