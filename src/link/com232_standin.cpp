// Stand-in of the transports and transactions (only what the connect procedure
// needs) until that module lands; delete with it.
#include "link/com232.h"

#include <cstring>

#include "link/frame.h"
#include "live/runflag.h"
#include "shell/navigation.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"

namespace {
constexpr double kAnswerTimeoutS = 3.0;
constexpr double kIdentifyTimeoutS = 5.0;
constexpr double kIdentifyPauseS = 0.1;
constexpr unsigned kConnectTimeoutMs = 5000;
constexpr unsigned kWriteTimeoutMs = 2000;
constexpr unsigned kIdentifyWriteTimeoutMs = 5000;
constexpr unsigned kReadTimeoutMs = 5000;
constexpr double kComTimeS = 2.0;
constexpr int kQueueBytes = 1024;
constexpr int kIdTextBytes = 40;

void ShowLinkStatus(const char* text) {
    SetCtrlVal(hDATAP, DATAP_STATUS, text);
    SetCtrlVal(hINTERFACEP, INTERFACEP_STATUS, text);
}

long BaudRate(uint16_t code) {
    switch (code) {
    case 0:
        return 9600;
    case 2:
        return 38400;
    case 3:
        return 57600;
    case 4:
        return 115200;
    default:
        return 19200;
    }
}

// Sets BytesOutstanding for the caller's test. On serial it counts the queue itself. On TCP it
// only lets events run while OnTcpEvent lowers the counter, so the caller must have set
// BytesOutstanding and BytesReceived beforehand.
void WaitForAnswer(double timeoutS) {
    double start = Timer();
    if (LinkKind == 0) {
        // The body runs before the first test, so the queue is measured at least once, even with a
        // time-out of 0.
        do {
            ProcessSystemEvents();
            BytesReceived = GetInQLen(ComPort);
        } while (Timer() - start <= timeoutS && BytesReceived < kFrameBytes);
        // A negative queue length counts as nothing received, which leaves a whole frame
        // outstanding.
        if (BytesReceived < 0) BytesReceived = 0;
        // Keeps ComRd within RxFrame when more bytes are queued than the buffer holds.
        if (BytesReceived > kFrameBufferBytes) BytesReceived = kFrameBufferBytes;
        if (BytesReceived > 0) ComRd(ComPort, RxFrame, BytesReceived);
        // Surplus bytes make this negative: 40 bytes against a 36-byte frame give -4, which
        // callers testing for 0 treat as a failure just like a short answer.
        BytesOutstanding = kFrameBytes - BytesReceived;
    } else {
        while (BytesOutstanding > 0 && Timer() - start <= timeoutS)
            ProcessSystemEvents();
    }
}
} // namespace

uint16_t LinkKind;
uint16_t ComPort;
uint16_t BaudCode;
char ServerName[256];
int32_t TcpPort;
unsigned TcpHandle;
uint16_t TcpConnected;
uint16_t LinkOk;
int32_t BytesReceived;
int32_t BytesOutstanding;
int16_t WriteResult;
int16_t OpenResult;
char StatusText[64];

void OpenSerialPort() {
    RunFlag = 0;
    CloseCom(ComPort);
    OpenResult = static_cast<int16_t>(
        OpenComConfig(ComPort, "", BaudRate(BaudCode), COM_PARITY_NONE, 8, 1, kQueueBytes, kQueueBytes));
    if (OpenResult < 0) {
        std::snprintf(StatusText, sizeof StatusText, "%s", "RS-232 error!");
        ShowLinkStatus(StatusText);
        return;
    }
    SetComTime(ComPort, kComTimeS);
    // Bytes left in either queue would otherwise be counted as part of the next answer.
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
    SetCTSMode(ComPort, 0);
}

void ConnectTcp() {
    // The old connection is closed first because the connect below overwrites TcpHandle.
    if (TcpConnected == 1) DisconnectFromTCPServer(TcpHandle);
    OpenResult = static_cast<int16_t>(ConnectToTCPServer(&TcpHandle, static_cast<unsigned>(TcpPort),
                                                         ServerName, OnTcpEvent, nullptr, kConnectTimeoutMs));
    if (OpenResult < 0) {
        std::snprintf(StatusText, sizeof StatusText, "%s", "Connection to server failed");
        ShowLinkStatus(StatusText);
        TcpConnected = 0;
    } else {
        TcpConnected = 1;
    }
}

int OnTcpEvent(unsigned, int event, int, void*) {
    if (event == TCP_DATAREADY) {
        if (BytesOutstanding > 0) {
            while (BytesOutstanding > 0) {
                // On TCP, BytesReceived holds the expected total, so the difference is what has
                // already been stored: with 36 expected and 20 outstanding, the next piece goes to
                // offset 16.
                int n = ClientTCPRead(TcpHandle, RxFrame + (BytesReceived - BytesOutstanding),
                                      static_cast<size_t>(BytesOutstanding), kReadTimeoutMs);
                // Leaves BytesOutstanding above 0, so the waiting transaction runs into its
                // time-out.
                if (n <= 0) break;
                BytesOutstanding -= n;
                ProcessSystemEvents();
            }
        } else {
            // No transaction is waiting for these bytes; reading them away keeps them from being
            // taken as the start of the next answer.
            uint8_t scratch[kFrameBufferBytes];
            ClientTCPRead(TcpHandle, scratch, sizeof scratch, 0);
        }
    } else if (event == TCP_DISCONNECT) {
        MessagePopup("TCP Client", "Server has closed connection!");
        // With TcpConnected at 0, the next ConnectTcp skips disconnecting. A wait in progress
        // doesn't look at either value and lasts until its time-out.
        TcpHandle = 0;
        TcpConnected = 0;
    }
    return 0;
}

// A failed write leaves only its code in WriteResult; the transaction notices it through the
// missing answer.
void WriteRequest() {
    if (LinkKind == 0)
        WriteResult = static_cast<int16_t>(ComWrt(ComPort, TxFrame, kFrameBytes));
    else
        WriteResult = static_cast<int16_t>(ClientTCPWrite(TcpHandle, TxFrame, kFrameBytes, kWriteTimeoutMs));
}

void AwaitAcknowledge(int n) {
    WaitForAnswer(kAnswerTimeoutS);
    // Too few bytes, too many, or a complete frame that fails CheckAcknowledge all end in
    // LinkTimeout.
    if (BytesOutstanding == 0) {
        LinkOk = CheckAcknowledge(n) ? 1 : 0;
        if (LinkOk == 1) return;
    }
    LinkTimeout();
}

// Overwrites TxFrame, so the next request has to be built after this call.
void StreamOff() {
    BuildRequest(kCmdStream, 0, 0, 0);
    if (LinkKind == 0) {
        FlushInQ(ComPort);
        FlushOutQ(ComPort);
    }
    WriteRequest();
}

void IdentifySensor() {
    StreamOff();
    double start = Timer();
    // Gives frames already under way time to arrive; on serial, the flush below then removes them.
    while (Timer() - start < kIdentifyPauseS)
        ProcessSystemEvents();
    BuildRequest(kCmdIdentify, 0, 0, 0);
    if (LinkKind == 0) {
        FlushInQ(ComPort);
        FlushOutQ(ComPort);
        BytesReceived = 0;
        ComWrt(ComPort, TxFrame, kFrameBytes);
        WaitForAnswer(kAnswerTimeoutS);
    } else {
        // Both counters are needed before the wait: OnTcpEvent stores bytes only while
        // BytesOutstanding is above 0, and equal values make it start at offset 0.
        BytesOutstanding = kFrameBytes;
        BytesReceived = kFrameBytes;
        ClientTCPWrite(TcpHandle, TxFrame, kFrameBytes, kIdentifyWriteTimeoutMs);
        WaitForAnswer(kIdentifyTimeoutS);
    }
    if (BytesOutstanding != 0) {
        LinkTimeout();
        return;
    }
    // Zeroed and longer than a frame, so the copied answer stays terminated even when it fills all
    // its bytes.
    char text[kIdTextBytes] = {0};
    memcpy(text, RxFrame, kFrameBytes);
    ShowLinkStatus(text);
    // the parameter transfer reads the sensor's parameters here once it is in
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED, 0);
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_DIMMED, 0);
}

void LinkTimeout() {
    RunFlag = 0;
    LinkOk = 0;
    ShowLinkStatus("TIMEOUT");
    ShowChildPanel(1, 0);
}
