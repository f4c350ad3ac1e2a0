// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/reconnect.h"

#include <cstring>

#include "link/com232.h"
#include "link/frame.h"
#include "link/linkstate.h"
#include "ui/rs232.h"
#include "ui/ui.h"

uint16_t ReconnectEnabled = 0;
void (*LinkReconnectedReaction)() = nullptr;
void (*LinkOtherSensorReaction)(const char* lost, const char* found) = nullptr;

int StreamLinkGone() {
    return LinkKind == kLinkKindTcp ? TcpHandle == 0 : GetInQLen(ComPort) < 0;
}

int ReconnectStream() {
    const int result = ReconnectLink(kReconnectNeverGiveUp);
    if (result == kReconnected) {
        BuildRequest(kCmdStream, 1, 0, 0);
        WriteRequest();
    }
    return result;
}

int AwaitStreamAnswer() {
    AwaitStreamFrame();
    if (BytesOutstanding != 0) {
        const bool lost = ReconnectEnabled && StreamLinkGone() && RunFlag == 1;
        return lost && ReconnectStream() != kReconnected ? -1 : 0;
    }
    UnpackAnswerWords();
    return AnswerWords[0] == AnswerMark ? 1 : 0;
}

int ReconnectLink(double giveUpS) {
    NoteLinkFailed(LinkFailureCause());
    char lost[kLinkStateIdentBytes];
    std::memcpy(lost, LinkStateIdent, sizeof lost);
    const double start = Timer();
    double wait = kReconnectFirstWaitS;
    for (int32_t attempt = 1;; ++attempt) {
        if (RunFlag != 1 || EndFlag || (giveUpS > 0.0 && Timer() - start >= giveUpS)) {
            NoteReconnectEnded();
            return kReconnectStopped;
        }
        NoteLinkReconnecting(attempt);
        const double tried = Timer();
        const uint16_t run = RunFlag;
        const int opened = OpenLink();
        RunFlag = run; // opening a serial port ends the run, here it goes on
        // An answer without text is no identification (a frame meant for another
        // request, still on its way, or for another program on the line): it is
        // not taken for another sensor, and the next attempt follows.
        if (opened && IdentifyExchange() == 1 && IdentText[0] != '\0') {
            if (std::strcmp(IdentShown, lost) != 0 && lost[0] != '\0') {
                char found[kLinkStateIdentBytes];
                std::snprintf(found, sizeof found, "%s", IdentShown);
                CloseLink(); // not taken
                NoteLinkFailed(CAUSE_OTHER_SENSOR);
                if (LinkOtherSensorReaction != nullptr) LinkOtherSensorReaction(lost, found);
                return kReconnectOtherSensor;
            }
            LinkOk = 1;
            NoteLinkConnected(IdentShown);
            if (LinkReconnectedReaction != nullptr) LinkReconnectedReaction();
            return kReconnected;
        }
        // The opening's error text gives way to the state again.
        char shown[kLinkStateTextBytes];
        LinkStateShortText(shown, sizeof shown);
        ShowLinkStatus(shown);
        // The next attempt a wait after the start of this one.
        double until = tried + wait;
        if (giveUpS > 0.0 && until > start + giveUpS) until = start + giveUpS;
        while (Timer() < until && RunFlag == 1 && !EndFlag)
            WaitForEvents(until);
        if (Timer() - start >= kReconnectFastPhaseS)
            wait = wait + kReconnectFirstWaitS < kReconnectLongestWaitS ? wait + kReconnectFirstWaitS
                                                                        : kReconnectLongestWaitS;
    }
}
