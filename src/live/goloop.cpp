// SPDX-License-Identifier: GPL-3.0-or-later
// The GO loop: one data request per cycle until RunFlag is no longer 1.
#include "live/acquisition.h"
#include "live/live_callbacks.h"
#include "live/live_program.h"

#include "link/com232.h"
#include "link/frame.h"
#include "link/reconnect.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr double kCyclePauseS = 0.010; // the only fixed pause of the loop
// Event waits end on whole milliseconds: the last part of the pause is slept
// exactly instead, so the cycle does not grow by it.
constexpr double kExactTailS = 0.0015;
constexpr double kWholeMsS = 0.001; // the shortest sleep of an event wait

// The pause after each frame, counted from its answer: the showing step and the
// pending events (STOP, the other callbacks, the drawing of the frame just
// shown) run inside it, so they do not lengthen the cycle; the wait itself
// sleeps on the event queue. Less than a whole millisecond before the end of
// its part an event wait could only poll: the rest is slept in one.
void PauseProcessingEvents(double start) {
    const double eventsUntil = start + kCyclePauseS - kExactTailS;
    while (eventsUntil - Timer() >= kWholeMsS)
        WaitForEvents(eventsUntil);
    Delay(kCyclePauseS - (Timer() - start));
}
} // namespace

void RunAcquisition() {
    SetCtrlAttribute(hDATAP, DATAP_CHART_PROFILE, ATTR_VISIBLE, 0);
    // Stale bytes in the serial queues would shift every answer of the run.
    FlushSerialLink();
    DroppedAnswers = 0;
    RunFlag = 1;
    while (RunFlag == 1) {
        BuildRequest(kCmdReadData, 0, 0, 0);
        DataTransaction();
        const double answered = Timer();
        if (BytesOutstanding != 0) {
            // With RECONNECT AUTOMATICALLY the run waits for the sensor and goes on.
            if (!ReconnectEnabled || EndFlag)
                LinkTimeout();
            else if (ReconnectLink(kReconnectNeverGiveUp) != kReconnected)
                RunFlag = 0;
        } else {
            UnpackAnswerWords();
            DecodeDataAnswer();
            ShowDataFrame();
            PlotSelectedSignal();
        }
        PauseProcessingEvents(answered); // STOP and the other callbacks run here
    }
}

int CBF_ButtonGo(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        LiveSetBusy(1);
        RunAcquisition();
        LiveSetBusy(0);
    }
    return 0;
}
