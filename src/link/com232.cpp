#include "link/com232.h"

#include "params/transfer.h"

#include <cstdio>
#include <cstring>

#include "link/frame.h"
#include "live/acquisition.h"
#include "params/params.h"
#include "shell/navigation.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"

namespace {

constexpr int kScratchBytes = 1024; // stray TCP bytes read and dropped at once
constexpr int kConnectionPanel = 1; // ShowChildPanel: INTERFACEP
constexpr int kNoRestore = 0;
constexpr double kMsPerSecond = 1000.0;
constexpr double kStreamWakeS = 0.1; // longest sleep of a stream wait between checks of RunFlag

// End of the answer wait that runs (Timer seconds), 0 while none runs: the TCP
// handler waits for missing bytes no longer than the transaction does.
double gWaitDeadline = 0.0;

// TCP: 1 while a wait takes answer bytes into RxFrame. Bytes that come at any
// other time belong to no request and are thrown away, so they can never
// become the head of a later answer.
uint16_t gAnswerAwaited = 0;
// TCP: 1 between the stream command with index 1 and the one with index 0. The
// frames the sensor sends meanwhile are awaited one by one: bytes that come
// between two waits stay in the socket for the next wait, so the 36-byte
// frame boundaries hold.
uint16_t gStreamOn = 0;

unsigned HandlerReadTimeoutMs() {
    if (gWaitDeadline <= 0.0) return kLinkTcpReadTimeoutMs;
    const double leftMs = (gWaitDeadline - Timer()) * kMsPerSecond;
    if (leftMs <= 0.0) return 0;
    return leftMs < kLinkTcpReadTimeoutMs ? static_cast<unsigned>(leftMs) : kLinkTcpReadTimeoutMs;
}

struct ErrorText {
    int code;
    const char* text;
};

constexpr int kPermissionTextBytes = 512;
constexpr const char* kPermissionHint =
    "No permission to open COM%d (%s).\n"
    "On Linux the serial devices belong to the group dialout. Add your user to it:\n"
    "    sudo usermod -aG dialout $USER\n"
    "then log out and in again.";

const ErrorText kSerialErrors[] = {
    {-1, "Unknown system error"},
    {-2, "Invalid port number"},
    {-3, "Port is not open"},
    {-4, "Unknown I/0 error"},
    {-6, "No serial port found"},
    {-7, "Cannot open port"},
    {-99, "Timeout"},
};

const ErrorText kTcpErrors[] = {
    {-1, "UnableToRegisterService"},
    {-2, "UnableToEstablishConnection"},
    {-3, "ExistingServer"},
    {-4, "FailedToConnect"},
    {-5, "ServerNotRegistered"},
    {-6, "TooManyConversations"},
    {-7, "ReadFailed"},
    {-8, "WriteFailed"},
    {-9, "InvalidParameter"},
    {-10, "OutOfMemory"},
    {-11, "TimeOutError "},
    {-12, "NoConnectionEstablished "},
    {-13, "GeneralIOErr"},
    {-14, "ConnectionClosed"},
    {-15, "UnableToLoadWinsockDLL"},
    {-16, "IncorrectWinsockDLLVersion"},
    {-17, "NetworkSubsystemNotReady "},
    {-18, "ConnectionsStillOpen"},
    {-19, "DisconnectPending"},
    {-20, "InfoNotAvailable"},
};

const char* LookUp(const ErrorText* table, size_t n, int code, const char* otherwise) {
    for (size_t i = 0; i < n; ++i)
        if (table[i].code == code) return table[i].text;
    return otherwise;
}

bool Tcp() {
    return LinkKind == kLinkKindTcp;
}

// Whatever waits on the connection before a request goes out answers nothing
// that is asked now: drop it.
void DropWaitingTcpBytes() {
    if (TcpHandle != 0) ClientTCPDiscard(TcpHandle);
}

// The stream state follows the stream command the request carries.
void NoteStreamCommand() {
    if (GetFrameWord(TxFrame, 1) == kCmdStream) gStreamOn = GetFrameWord(TxFrame, 2) == 1 ? 1 : 0;
}

void FlushSerialQueues() {
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
}

// Everything the input queue holds goes into RxFrame (never more than it holds).
void ReadSerialQueue() {
    if (BytesReceived < 0) BytesReceived = 0; // port not open: nothing arrived
    if (BytesReceived > kFrameBufferBytes) BytesReceived = kFrameBufferBytes;
    if (BytesReceived > 0) ComRd(ComPort, RxFrame, BytesReceived);
    BytesOutstanding = kFrameBytes - BytesReceived;
}

} // namespace

uint16_t LinkKind = 0;
uint16_t ComPort = 1;
uint16_t BaudCode = 1;
char ServerName[kServerNameBytes];
int32_t TcpPort = 0;

unsigned TcpHandle = 0;
uint16_t TcpConnected = 0;
uint16_t LinkOk = 0;
int32_t BytesReceived = 0;
int32_t BytesOutstanding = 0;
int16_t WriteResult = 0;
int16_t OpenResult = 0;
char StatusText[kStatusTextBytes];
double StartTime = 0.0;
double ElapsedTime = 0.0;

int BaudRateOfCode(uint16_t code) {
    static const int kRates[] = {9600, 19200, 38400, 57600, 115200};
    return code < sizeof kRates / sizeof kRates[0] ? kRates[code] : 19200;
}

const char* SerialOpenErrorText(int result) {
    return LookUp(kSerialErrors, sizeof kSerialErrors / sizeof kSerialErrors[0], result, "RS-232 error!");
}

const char* TcpConnectErrorText(int result) {
    return LookUp(kTcpErrors, sizeof kTcpErrors / sizeof kTcpErrors[0], result,
                  "Connection to server failed");
}

// A port the user may not open: say how to get the right to it.
void ShowPermissionHint() {
    char device[kPermissionTextBytes / 2] = "";
    ComPortDeviceName(ComPort, device, sizeof device);
    char text[kPermissionTextBytes];
    std::snprintf(text, sizeof text, kPermissionHint, static_cast<int>(ComPort), device);
    MessagePopup("ATTENTION!", text);
}

void ShowLinkStatus(const char* text) {
    SetCtrlVal(hDATAP, DATAP_STATUS, text);
    SetCtrlVal(hINTERFACEP, INTERFACEP_STATUS, text);
}

// ---------------------------------------------------------------------------
// Opening

void OpenSerialPort() {
    RunFlag = 0;
    CloseCom(ComPort);
    OpenResult = static_cast<int16_t>(OpenComConfig(ComPort, "", BaudRateOfCode(BaudCode), kLinkSerialParity,
                                                    kLinkSerialDataBits, kLinkSerialStopBits,
                                                    kLinkSerialQueueBytes, kLinkSerialQueueBytes));
    if (OpenResult < 0) {
        std::snprintf(StatusText, sizeof StatusText, "%s", SerialOpenErrorText(OpenResult));
        ShowLinkStatus(StatusText);
        if (ComPortAccessDenied(ComPort)) ShowPermissionHint();
        return;
    }
    SetComTime(ComPort, kLinkSerialTimeoutS);
    FlushSerialQueues();
    SetCTSMode(ComPort, kLinkCtsOff);
}

void ConnectTcp() {
    if (TcpConnected == 1) DisconnectFromTCPServer(TcpHandle);
    gStreamOn = 0; // a new connection starts with nothing streamed
    SetWaitCursor(1);
    const int port = TcpPort < 0 ? 0 : TcpPort;
    OpenResult = static_cast<int16_t>(ConnectToTCPServer(&TcpHandle, static_cast<unsigned>(port), ServerName,
                                                         OnTcpEvent, nullptr, kLinkTcpConnectTimeoutMs));
    SetWaitCursor(0);
    if (OpenResult < 0) {
        std::snprintf(StatusText, sizeof StatusText, "%s", TcpConnectErrorText(OpenResult));
        ShowLinkStatus(StatusText);
        TcpConnected = 0;
    } else {
        TcpConnected = 1;
    }
}

int OnTcpEvent(unsigned, int event, int, void*) {
    if (event == TCP_DATAREADY) {
        if (gAnswerAwaited == 1 && BytesOutstanding > 0) {
            while (BytesOutstanding > 0) {
                const int offset = BytesReceived - BytesOutstanding;
                if (offset < 0 || BytesReceived > kFrameBufferBytes) break; // counters not set by a wait
                const int n = ClientTCPRead(TcpHandle, RxFrame + offset,
                                            static_cast<size_t>(BytesOutstanding), HandlerReadTimeoutMs());
                // A failed read or a dropped connection ends the handler, so the
                // waiting transaction runs into its time-out instead of this loop
                // reading again without end.
                if (n <= 0) break;
                BytesOutstanding -= n;
                if (BytesOutstanding > 0) ProcessSystemEvents(); // between reads only
            }
        } else if (gStreamOn == 0) {
            uint8_t scratch[kScratchBytes]; // nobody waits: drop what came
            ClientTCPRead(TcpHandle, scratch, sizeof scratch, kLinkTcpReadTimeoutMs);
        }
        // While the sensor streams, the next frame stays in the socket for the next wait.
    } else if (event == TCP_DISCONNECT) {
        TcpHandle = 0;
        TcpConnected = 0;
        MessagePopup("TCP Client", "Server has closed connection!");
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Transactions

void WriteRequest() {
    if (EndFlag) { // the program ends: the sensor is told nothing more
        WriteResult = 0;
        return;
    }
    if (Tcp()) {
        NoteStreamCommand();
        DropWaitingTcpBytes();
        WriteResult =
            static_cast<int16_t>(ClientTCPWrite(TcpHandle, TxFrame, kFrameBytes, kLinkTcpWriteTimeoutMs));
    } else {
        WriteResult = static_cast<int16_t>(ComWrt(ComPort, TxFrame, kFrameBytes));
    }
}

void AwaitAnswer(double timeoutS) {
    StartTime = Timer();
    if (Tcp()) {
        BytesOutstanding = kFrameBytes;
        BytesReceived = kFrameBytes;
        gWaitDeadline = StartTime + timeoutS;
        gAnswerAwaited = 1;
        while (BytesOutstanding > 0) {
            WaitForEvents(gWaitDeadline); // OnTcpEvent delivers the bytes here
            ElapsedTime = Timer() - StartTime;
            if (ElapsedTime > timeoutS || EndFlag) break;
        }
        gAnswerAwaited = 0;
        gWaitDeadline = 0.0;
        return;
    }
    for (;;) {
        WaitForEvents(StartTime + timeoutS); // wakes as bytes arrive
        BytesReceived = GetInQLen(ComPort);
        ElapsedTime = Timer() - StartTime;
        if (ElapsedTime > timeoutS || BytesReceived >= kFrameBytes || EndFlag) break;
    }
    ReadSerialQueue();
}

void AwaitAcknowledge(int n) {
    AwaitAnswer(kLinkAnswerTimeoutS);
    if (BytesOutstanding == 0) {
        LinkOk = CheckAcknowledge(n) ? 1 : 0;
        if (LinkOk == 1) return;
    }
    LinkTimeout();
}

void DataTransaction() {
    if (Tcp()) {
        BytesOutstanding = kFrameBytes;
        BytesReceived = kFrameBytes;
    } else {
        FlushSerialQueues();
    }
    WriteRequest();
    AwaitAnswer(kLinkAnswerTimeoutS);
}

void ReadBackTransaction() {
    DataTransaction();
    if (BytesOutstanding != 0) {
        LinkTimeout();
        return;
    }
    UnpackToParameterBlock();
    ApplyParameterAnswer();
}

void AwaitStreamFrame() {
    if (Tcp()) {
        BytesOutstanding = kFrameBytes;
        BytesReceived = kFrameBytes;
        // A frame that came since the last wait is already waiting in the socket.
        if (TcpHandle != 0) {
            const int n = ClientTCPRead(TcpHandle, RxFrame, kFrameBytes, 0);
            if (n > 0) BytesOutstanding -= n;
        }
        gAnswerAwaited = 1;
        while (BytesOutstanding > 0) {
            WaitForEvents(Timer() + kStreamWakeS); // STOP is an event too
            if (RunFlag == 0) break;
        }
        gAnswerAwaited = 0;
        return;
    }
    for (;;) {
        WaitForEvents(Timer() + kStreamWakeS);
        BytesReceived = GetInQLen(ComPort);
        if (RunFlag == 0 || BytesReceived >= kFrameBytes) break;
    }
    ReadSerialQueue();
}

void StreamOff() {
    BuildRequest(kCmdStream, 0, 0, 0);
    if (!Tcp()) FlushSerialQueues();
    // Nobody waits any more: a streamed frame still on its way is thrown away by
    // the TCP handler instead of landing in RxFrame as if it had been asked for.
    BytesOutstanding = 0;
    WriteRequest();
}

void IdentifySensor() {
    StreamOff();
    const double pauseStart = Timer();
    while (Timer() - pauseStart < kLinkIdentifyPauseS && !EndFlag)
        WaitForEvents(pauseStart + kLinkIdentifyPauseS);
    if (EndFlag) return;

    BuildRequest(kCmdIdentify, 0, 0, 0);
    if (Tcp()) {
        BytesOutstanding = kFrameBytes;
        BytesReceived = kFrameBytes;
        DropWaitingTcpBytes();
        WriteResult = static_cast<int16_t>(
            ClientTCPWrite(TcpHandle, TxFrame, kFrameBytes, kLinkTcpIdentifyWriteTimeoutMs));
        AwaitAnswer(kLinkIdentifyTimeoutS);
    } else {
        FlushSerialQueues();
        BytesReceived = 0;
        WriteResult = static_cast<int16_t>(ComWrt(ComPort, TxFrame, kFrameBytes));
        AwaitAnswer(kLinkAnswerTimeoutS);
    }
    if (BytesOutstanding != 0) {
        LinkTimeout();
        return;
    }
    // The text ends at its first zero byte; the last four bytes are always zero.
    char ident[kIdentTextBytes] = {0};
    std::memcpy(ident, RxFrame, kFrameBytes);
    ShowLinkStatus(ident);

    // The sensor's parameters and teach table into the panels.
    ReadParametersAtConnect();
    // A GET that ran into its time-out has shown the connection panel with ACCEPT
    // dimmed: the link did not work, so ACCEPT stays dimmed.
    if (LinkOk != 1) return;

    // ACCEPT and the baud-rate change need a sensor that has answered.
    AllowLinkSettings();
}

void LinkTimeout() {
    RunFlag = 0;
    LinkOk = 0;
    ShowLinkStatus("TIMEOUT");
    ShowChildPanel(kConnectionPanel, kNoRestore);
}
