// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/linkstate.h"

#include <cstdio>

#include "ui/ui.h"

namespace {

struct CauseText {
    uint16_t cause;
    const char* text;
};

const CauseText kCauseTexts[] = {
    {CAUSE_CLOSED, "the sensor closed the connection"},
    {CAUSE_NO_ANSWER, "no answer"},
    {CAUSE_WRONG_ANSWER, "wrong answer"},
    {CAUSE_REFUSED, "connection refused"},
    {CAUSE_HOST_NOT_FOUND, "host not found"},
    {CAUSE_UNREACHABLE, "network unreachable"},
    {CAUSE_NO_SUCH_PORT, "no such port"},
    {CAUSE_PORT_IN_USE, "port in use by another program"},
    {CAUSE_NO_PERMISSION, "no permission"},
    {CAUSE_CONNECT_TIMEOUT, "no answer to the connect"},
    {CAUSE_OPEN_FAILED, "the link could not be opened"},
    {CAUSE_OTHER_SENSOR, "another sensor answered"},
};

void Enter(uint16_t state, uint16_t cause) {
    LinkState = state;
    LinkCause = cause;
    LinkStateSinceS = Timer();
    std::snprintf(LinkStateSince, sizeof LinkStateSince, "%s", TimeStr());
}

void Changed() {
    if (LinkStateReaction != nullptr) LinkStateReaction();
}

} // namespace

uint16_t LinkState = LINK_NOT_CONNECTED;
uint16_t LinkCause = CAUSE_NONE;
char LinkStateIdent[kLinkStateIdentBytes];
char LinkStateSince[kLinkStateTimeBytes];
double LinkStateSinceS = 0.0;
int32_t ReconnectAttempt = 0;
void (*LinkStateReaction)() = nullptr;

const char* LinkCauseText(uint16_t cause) {
    for (const CauseText& c : kCauseTexts)
        if (c.cause == cause) return c.text;
    return "";
}

void NoteLinkConnected(const char* ident) {
    std::snprintf(LinkStateIdent, sizeof LinkStateIdent, "%s", ident != nullptr ? ident : "");
    ReconnectAttempt = 0;
    Enter(LINK_CONNECTED, CAUSE_NONE);
    Changed();
}

void NoteLinkFailed(uint16_t cause) {
    if (LinkState == LINK_CONNECTED) {
        Enter(LINK_LOST, cause);
    } else if (LinkState == LINK_NOT_CONNECTED) {
        Enter(LINK_NOT_CONNECTED, cause); // the last attempt's cause
    }
    // Lost or reconnecting: the loss keeps its first cause and time.
    Changed();
}

void NoteLinkReconnecting(int32_t attempt) {
    if (LinkState != LINK_LOST && LinkState != LINK_RECONNECTING) return;
    LinkState = LINK_RECONNECTING;
    ReconnectAttempt = attempt;
    Changed();
}

void NoteReconnectEnded() {
    if (LinkState != LINK_RECONNECTING) return;
    LinkState = LINK_LOST;
    Changed();
}

void NoteLinkClosed() {
    ReconnectAttempt = 0;
    Enter(LINK_NOT_CONNECTED, CAUSE_NONE);
    Changed();
}

int DescribeLinkState(char* out, size_t size) {
    switch (LinkState) {
    case LINK_CONNECTED:
        return std::snprintf(out, size, "Connected: %s since %s", LinkStateIdent, LinkStateSince);
    case LINK_LOST:
        return std::snprintf(out, size, "Link lost at %s: %s", LinkStateSince, LinkCauseText(LinkCause));
    case LINK_RECONNECTING:
        return std::snprintf(out, size, "Link lost at %s: %s, reconnecting (attempt %d)", LinkStateSince,
                             LinkCauseText(LinkCause), static_cast<int>(ReconnectAttempt));
    default:
        if (LinkCause == CAUSE_NONE) return std::snprintf(out, size, "Not connected");
        return std::snprintf(out, size, "Not connected: %s", LinkCauseText(LinkCause));
    }
}

int LinkStateShortText(char* out, size_t size) {
    switch (LinkState) {
    case LINK_CONNECTED:
        return std::snprintf(out, size, "%s", LinkStateIdent);
    case LINK_LOST:
        return std::snprintf(out, size, "LOST");
    case LINK_RECONNECTING:
        return std::snprintf(out, size, "RECONNECTING %d", static_cast<int>(ReconnectAttempt));
    default:
        return std::snprintf(out, size, "NOT CONNECTED");
    }
}
