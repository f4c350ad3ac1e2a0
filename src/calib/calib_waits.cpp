#include "calib/calib_waits.h"

#include "link/com232.h"
#include "ui/rs232.h"
#include "ui/ui.h"

namespace {
constexpr uint16_t kLinkRs232 = 0; // LinkKind of the serial link
constexpr int kQuietSliceMs = 1;   // sleep between clock reads of a quiet wait
} // namespace

void CalibFlushSerialQueues() {
    if (LinkKind != kLinkRs232) return;
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
}

void CalibWaitProcessingEvents(double seconds) {
    const double start = Timer();
    while (Timer() - start < seconds)
        WaitForEvents(start + seconds);
}

void CalibWaitQuietly(double seconds) {
    const double start = Timer();
    while (Timer() - start < seconds)
        Sleep(kQuietSliceMs);
}
