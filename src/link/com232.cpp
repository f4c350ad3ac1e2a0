// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/com232.h"

#include <cstdio>
#include <cstring>

#include "link/frame.h"
#include "link/linkstate.h"
#include "link/reconnect.h"
#include "link/trace.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"

namespace {

constexpr int kScratchBytes = 1024;  // stray TCP bytes read and dropped at once
constexpr int kTraceNoteBytes = 400; // room for a server name and an error text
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

// The command word a data answer must carry while one is awaited (read data,
// profile block, a streamed frame), 0 while any other answer is awaited: only
// data answers are sought by their head; the other answers keep their checks.
uint16_t gDataCommand = 0;
// 1 once the current data wait has dropped bytes.
uint16_t gDroppedInWait = 0;
constexpr int kAnswerHeadBytes = 4; // answer mark and command word

// Why the last opening or connect failed; CAUSE_NONE after one that worked.
uint16_t gOpenCause = CAUSE_NONE;

uint16_t SerialOpenCause() {
    switch (ComPortOpenFailure(ComPort)) {
    case COM_FAIL_NO_DEVICE:
        return CAUSE_NO_SUCH_PORT;
    case COM_FAIL_PERMISSION:
        return CAUSE_NO_PERMISSION;
    case COM_FAIL_IN_USE:
        return CAUSE_PORT_IN_USE;
    default:
        return CAUSE_OPEN_FAILED;
    }
}

uint16_t TcpConnectCause() {
    switch (TcpLastConnectFailure()) {
    case TCP_FAIL_REFUSED:
        return CAUSE_REFUSED;
    case TCP_FAIL_HOST_NOT_FOUND:
        return CAUSE_HOST_NOT_FOUND;
    case TCP_FAIL_UNREACHABLE:
        return CAUSE_UNREACHABLE;
    case TCP_FAIL_TIMEOUT:
        return CAUSE_CONNECT_TIMEOUT;
    default:
        return CAUSE_OPEN_FAILED;
    }
}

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

uint16_t RequestCommand() {
    return GetFrameWord(TxFrame, 1);
}

void TraceRequest() {
    if (!LinkTraceOn()) return;
    if (WriteResult == kFrameBytes) {
        LinkTrace(TRACE_REQUEST, RequestCommand(), TxFrame, kFrameBytes, LinkCommandName(RequestCommand()));
        return;
    }
    char note[kTraceNoteBytes];
    std::snprintf(note, sizeof note, "%s, write returned %d", LinkCommandName(RequestCommand()), WriteResult);
    LinkTrace(TRACE_REQUEST, RequestCommand(), TxFrame, kFrameBytes, note);
}

// The end of a wait: a whole answer, or what came before the time ran out.
void TraceAnswer(LinkTraceKind kind) {
    if (!LinkTraceOn()) return;
    if (BytesOutstanding == 0) {
        LinkTrace(kind, RequestCommand(), RxFrame, kFrameBytes, LinkCommandName(RequestCommand()));
        return;
    }
    int got = AnswerBytesReceived();
    if (got < 0) got = 0;
    if (got > kFrameBufferBytes) got = kFrameBufferBytes;
    char note[kTraceNoteBytes];
    std::snprintf(note, sizeof note, "%s, %d of %d bytes after %.3f s", LinkCommandName(RequestCommand()),
                  got, kFrameBytes, ElapsedTime);
    LinkTrace(got > kFrameBytes ? kind : TRACE_TIMEOUT, RequestCommand(), RxFrame, got, note);
}

// What the serial input queue held when it is thrown away goes into the trace.
void TraceSerialDrop() {
    if (!LinkTraceOn()) return;
    const int queued = GetInQLen(ComPort);
    if (queued <= 0) return;
    uint8_t scratch[kScratchBytes];
    const int n = ComRd(ComPort, scratch, queued < kScratchBytes ? queued : kScratchBytes);
    if (n > 0) LinkTrace(TRACE_STRAY, RequestCommand(), scratch, n, "dropped");
}

// Whatever waits on the connection before a request goes out answers nothing
// that is asked now: drop it.
void DropWaitingTcpBytes() {
    if (TcpHandle == 0) return;
    const int n = ClientTCPDiscard(TcpHandle);
    if (n > 0 && LinkTraceOn()) {
        char note[kTraceNoteBytes];
        std::snprintf(note, sizeof note, "%d bytes dropped before the request", n);
        LinkTrace(TRACE_STRAY, RequestCommand(), nullptr, 0, note);
    }
}

// The stream state follows the stream command the request carries.
void NoteStreamCommand() {
    if (GetFrameWord(TxFrame, 1) == kCmdStream) gStreamOn = GetFrameWord(TxFrame, 2) == 1 ? 1 : 0;
}

void FlushSerialQueues() {
    TraceSerialDrop();
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
}

void TraceNote(const char* text) {
    LinkTrace(TRACE_NOTE, 0, nullptr, 0, text);
}

// The answers that are sought by their head: data and profile blocks.
uint16_t DataAnswerCommand(uint16_t requestCommand) {
    return requestCommand == kCmdReadData || requestCommand == kCmdReadProfileBlock ? requestCommand : 0;
}

// Drops what RxFrame holds before the first place where the answer mark and
// gDataCommand begin (or may begin, at the end of what came): stray bytes,
// the rest of an earlier answer. Returns the bytes kept.
int SyncDataAnswerHead(int have) {
    uint8_t head[kAnswerHeadBytes];
    PutFrameWord(head, 0, AnswerMark);
    PutFrameWord(head, 1, gDataCommand);
    int k = 0;
    for (; k < have; ++k) {
        const int n = have - k < kAnswerHeadBytes ? have - k : kAnswerHeadBytes;
        if (std::memcmp(RxFrame + k, head, static_cast<size_t>(n)) == 0) break;
    }
    if (k == 0) return have;
    if (LinkTraceOn()) {
        char note[kTraceNoteBytes];
        std::snprintf(note, sizeof note, "not an answer to %s, dropped", LinkCommandName(RequestCommand()));
        LinkTrace(TRACE_STRAY, RequestCommand(), RxFrame, k, note);
    }
    std::memmove(RxFrame, RxFrame + k, static_cast<size_t>(have - k));
    gDroppedInWait = 1;
    return have - k;
}

// Serial, data answers: bytes after the whole answer belong to no request.
void DropAfterDataAnswer(int have) {
    if (have <= kFrameBytes) return;
    LinkTrace(TRACE_STRAY, RequestCommand(), RxFrame + kFrameBytes, have - kFrameBytes,
              "after the answer, dropped");
    gDroppedInWait = 1;
}

// The end of a data wait: one more dropped answer when it had to drop bytes.
void EndDataWait() {
    gDataCommand = 0;
    if (gDroppedInWait == 0) return;
    gDroppedInWait = 0;
    ++DroppedAnswers;
    if (LinkDroppedReaction != nullptr) LinkDroppedReaction();
}

// Serial, data answers: what the queue holds is read as it comes and sought
// by its head, until a whole answer is there, the time is up (timeoutS > 0)
// or, with no time-out (the stream), RunFlag is no longer 1. Streamed frames
// that were queued together are dropped together: the queue shows no boundary.
void AwaitSerialDataAnswer(double timeoutS) {
    const bool stream = timeoutS <= 0.0;
    int have = 0;
    for (;;) {
        const int queued = GetInQLen(ComPort);
        if (stream && ReconnectEnabled && queued < 0) break; // the port is gone: the reconnect takes over
        const int room = kFrameBufferBytes - have;
        if (queued > 0 && room > 0) {
            const int n = ComRd(ComPort, RxFrame + have, queued < room ? queued : room);
            if (n > 0) {
                have = SyncDataAnswerHead(have + n);
                if (stream && have > kFrameBytes) {
                    LinkTrace(TRACE_STRAY, RequestCommand(), RxFrame, have,
                              "frames queued together, dropped");
                    gDroppedInWait = 1;
                    have = 0;
                }
                if (have < kFrameBytes) continue; // more may be queued already
            }
        }
        ElapsedTime = Timer() - StartTime;
        if (have >= kFrameBytes || EndFlag) break;
        if (stream ? RunFlag == 0 : ElapsedTime > timeoutS) break;
        WaitForEvents(stream ? Timer() + kStreamWakeS : StartTime + timeoutS); // wakes as bytes arrive
    }
    DropAfterDataAnswer(have);
    BytesReceived = have < kFrameBytes ? have : kFrameBytes;
    BytesOutstanding = kFrameBytes - BytesReceived;
}

// Everything the input queue holds goes into RxFrame (never more than it holds).
void ReadSerialQueue() {
    if (BytesReceived < 0) BytesReceived = 0; // port not open: nothing arrived
    if (BytesReceived > kFrameBufferBytes) BytesReceived = kFrameBufferBytes;
    if (BytesReceived > 0) ComRd(ComPort, RxFrame, BytesReceived);
    BytesOutstanding = kFrameBytes - BytesReceived;
}

// ---------------------------------------------------------------------------
// The two transports. Each is one table of what the transactions need of a
// line; the transactions below never ask which line they run on.

struct LinkTransport {
    void (*open)();                       // OpenResult, and the status text when it failed
    int (*write)(unsigned timeoutMs);     // TxFrame out; bytes written or a negative error
    void (*dropWaiting)();                // what waits on the line belongs to no request
    void (*awaitAnswer)(double timeoutS); // RxFrame, BytesReceived, BytesOutstanding
    void (*awaitStreamFrame)();           // one streamed frame; ends when RunFlag is 0
    int (*answerBytes)();                 // bytes of the last answer that came
    int (*gone)();                        // 1 when the line has closed under the link
    void (*close)();
    unsigned writeTimeoutMs;         // of a request
    unsigned identifyWriteTimeoutMs; // of the identification request
    double identifyTimeoutS;         // the wait for the identification
};

// RS-232: the bytes wait in the port's input queue; every wait reads the queue.

int SerialWrite(unsigned) {
    return ComWrt(ComPort, TxFrame, kFrameBytes);
}

void SerialAwaitAnswer(double timeoutS) {
    if (gDataCommand != 0) {
        AwaitSerialDataAnswer(timeoutS);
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

void SerialAwaitStreamFrame() {
    StartTime = Timer();
    AwaitSerialDataAnswer(0.0);
}

int SerialAnswerBytes() {
    return BytesReceived;
}

int SerialGone() {
    return GetInQLen(ComPort) < 0;
}

void SerialClose() {
    CloseCom(ComPort);
}

// TCP: the client handler (OnTcpEvent) takes the bytes into RxFrame while a
// wait processes events; BytesOutstanding counts down what is missing.

int TcpWrite(unsigned timeoutMs) {
    NoteStreamCommand();
    DropWaitingTcpBytes();
    return ClientTCPWrite(TcpHandle, TxFrame, kFrameBytes, timeoutMs);
}

// The TCP write drops what waits itself, right before the request goes out.
void TcpDropWaiting() {}

void TcpAwaitAnswer(double timeoutS) {
    BytesOutstanding = kFrameBytes;
    BytesReceived = kFrameBytes;
    gWaitDeadline = StartTime + timeoutS;
    gAnswerAwaited = 1;
    while (BytesOutstanding > 0) {
        WaitForEvents(gWaitDeadline); // OnTcpEvent delivers the bytes here
        ElapsedTime = Timer() - StartTime;
        // A closed connection brings nothing more: the wait ends at once.
        if (ElapsedTime > timeoutS || EndFlag || TcpHandle == 0) break;
    }
    gAnswerAwaited = 0;
    gWaitDeadline = 0.0;
}

void TcpAwaitStreamFrame() {
    BytesOutstanding = kFrameBytes;
    BytesReceived = kFrameBytes;
    // A frame that came since the last wait is already waiting in the socket.
    while (TcpHandle != 0 && BytesOutstanding > 0) {
        const int have = kFrameBytes - BytesOutstanding;
        const int n = ClientTCPRead(TcpHandle, RxFrame + have, static_cast<size_t>(BytesOutstanding), 0);
        if (n <= 0) break;
        BytesOutstanding = kFrameBytes - SyncDataAnswerHead(have + n);
    }
    gAnswerAwaited = 1;
    while (BytesOutstanding > 0) {
        WaitForEvents(Timer() + kStreamWakeS); // STOP is an event too
        if (RunFlag == 0 || (ReconnectEnabled && TcpHandle == 0)) break;
    }
    gAnswerAwaited = 0;
}

int TcpAnswerBytes() {
    return kFrameBytes - BytesOutstanding;
}

int TcpGone() {
    return TcpConnected == 0;
}

void TcpClose() {
    if (TcpConnected == 0) return;
    DisconnectFromTCPServer(TcpHandle);
    TcpHandle = 0;
    TcpConnected = 0;
    TraceNote("disconnected");
}

const LinkTransport kSerialTransport = {
    .open = OpenSerialPort,
    .write = SerialWrite,
    .dropWaiting = FlushSerialQueues,
    .awaitAnswer = SerialAwaitAnswer,
    .awaitStreamFrame = SerialAwaitStreamFrame,
    .answerBytes = SerialAnswerBytes,
    .gone = SerialGone,
    .close = SerialClose,
    .writeTimeoutMs = 0, // the port's own time-out (SetComTime)
    .identifyWriteTimeoutMs = 0,
    .identifyTimeoutS = kLinkAnswerTimeoutS,
};

const LinkTransport kTcpTransport = {
    .open = ConnectTcp,
    .write = TcpWrite,
    .dropWaiting = TcpDropWaiting,
    .awaitAnswer = TcpAwaitAnswer,
    .awaitStreamFrame = TcpAwaitStreamFrame,
    .answerBytes = TcpAnswerBytes,
    .gone = TcpGone,
    .close = TcpClose,
    .writeTimeoutMs = kLinkTcpWriteTimeoutMs,
    .identifyWriteTimeoutMs = kLinkTcpIdentifyWriteTimeoutMs,
    .identifyTimeoutS = kLinkIdentifyTimeoutS,
};

// The line LinkKind selects; a kind the link does not know works as RS-232.
const LinkTransport& Line() {
    return LinkKind == kLinkKindTcp ? kTcpTransport : kSerialTransport;
}

} // namespace

uint16_t RunFlag = 0;
uint16_t EndFlag = 0;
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
char IdentText[kIdentTextBytes];
char IdentShown[kIdentShownBytes];
double StartTime = 0.0;
double ElapsedTime = 0.0;
uint32_t DroppedAnswers = 0;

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

void (*LinkStatusReaction)(const char* text) = nullptr;
void (*LinkWaitCursorReaction)(int on) = nullptr;
void (*LinkTimeoutReaction)() = nullptr;
void (*LinkClosedReaction)() = nullptr;
void (*LinkIdentifiedReaction)() = nullptr;
void (*LinkPermissionReaction)(const char* hint) = nullptr;
void (*LinkDroppedReaction)() = nullptr;

// A port the user may not open: the program says how to get the right to it.
void ShowPermissionHint() {
    if (LinkPermissionReaction == nullptr) return;
    char device[kPermissionTextBytes / 2] = "";
    ComPortDeviceName(ComPort, device, sizeof device);
    char text[kPermissionTextBytes];
    std::snprintf(text, sizeof text, kPermissionHint, static_cast<int>(ComPort), device);
    LinkPermissionReaction(text);
}

void ShowLinkStatus(const char* text) {
    if (LinkStatusReaction != nullptr) LinkStatusReaction(text);
}

// ---------------------------------------------------------------------------
// Opening

void OpenSerialPort() {
    RunFlag = 0;
    CloseCom(ComPort);
    OpenResult = static_cast<int16_t>(OpenComConfig(ComPort, "", BaudRateOfCode(BaudCode), kLinkSerialParity,
                                                    kLinkSerialDataBits, kLinkSerialStopBits,
                                                    kLinkSerialQueueBytes, kLinkSerialQueueBytes));
    if (LinkTraceOn()) {
        char note[kTraceNoteBytes];
        std::snprintf(note, sizeof note, "COM%u at %d baud: %s", ComPort, BaudRateOfCode(BaudCode),
                      OpenResult < 0 ? SerialOpenErrorText(OpenResult) : "opened");
        TraceNote(note);
    }
    if (OpenResult < 0) {
        gOpenCause = SerialOpenCause();
        std::snprintf(StatusText, sizeof StatusText, "%s", SerialOpenErrorText(OpenResult));
        ShowLinkStatus(StatusText);
        if (ComPortAccessDenied(ComPort)) ShowPermissionHint();
        return;
    }
    gOpenCause = CAUSE_NONE;
    SetComTime(ComPort, kLinkSerialTimeoutS);
    FlushSerialQueues();
    SetCTSMode(ComPort, kLinkCtsOff);
}

void ConnectTcp() {
    if (TcpConnected == 1) {
        DisconnectFromTCPServer(TcpHandle);
        TraceNote("disconnected");
    }
    gStreamOn = 0; // a new connection starts with nothing streamed
    if (LinkWaitCursorReaction != nullptr) LinkWaitCursorReaction(1);
    const int port = TcpPort < 0 ? 0 : TcpPort;
    OpenResult = static_cast<int16_t>(ConnectToTCPServer(&TcpHandle, static_cast<unsigned>(port), ServerName,
                                                         OnTcpEvent, nullptr, kLinkTcpConnectTimeoutMs));
    if (LinkWaitCursorReaction != nullptr) LinkWaitCursorReaction(0);
    if (LinkTraceOn()) {
        char note[kTraceNoteBytes];
        std::snprintf(note, sizeof note, "%s:%d: %s", ServerName, port,
                      OpenResult < 0 ? TcpConnectErrorText(OpenResult) : "connected");
        TraceNote(note);
    }
    if (OpenResult < 0) {
        gOpenCause = TcpConnectCause();
        std::snprintf(StatusText, sizeof StatusText, "%s", TcpConnectErrorText(OpenResult));
        ShowLinkStatus(StatusText);
        TcpConnected = 0;
    } else {
        gOpenCause = CAUSE_NONE;
        TcpConnected = 1;
    }
}

int OpenLink() {
    CloseCom(ComPort);
    if (LinkKind != kLinkKindRs232 && LinkKind != kLinkKindTcp) return 0;
    Line().open();
    return OpenResult >= 0;
}

void CloseLink() {
    // Whichever is open, whatever LinkKind now says.
    kTcpTransport.close();
    kSerialTransport.close();
    NoteLinkClosed();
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
                if (gDataCommand != 0)
                    BytesOutstanding = kFrameBytes - SyncDataAnswerHead(kFrameBytes - BytesOutstanding);
                if (BytesOutstanding > 0) ProcessSystemEvents(); // between reads only
            }
        } else if (gStreamOn == 0) {
            uint8_t scratch[kScratchBytes]; // nobody waits: drop what came
            const int n = ClientTCPRead(TcpHandle, scratch, sizeof scratch, kLinkTcpReadTimeoutMs);
            if (n > 0 && LinkTraceOn()) LinkTrace(TRACE_STRAY, RequestCommand(), scratch, n, "dropped");
        }
        // While the sensor streams, the next frame stays in the socket for the next wait.
    } else if (event == TCP_DISCONNECT) {
        TcpHandle = 0;
        TcpConnected = 0;
        LinkTrace(TRACE_CLOSED, 0, nullptr, 0, "the server has closed the connection");
        NoteLinkFailed(CAUSE_CLOSED);
        if (LinkClosedReaction != nullptr) LinkClosedReaction();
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
    WriteResult = static_cast<int16_t>(Line().write(Line().writeTimeoutMs));
    TraceRequest();
}

void AwaitAnswer(double timeoutS) {
    StartTime = Timer();
    gDataCommand = DataAnswerCommand(RequestCommand());
    gDroppedInWait = 0;
    Line().awaitAnswer(timeoutS);
    TraceAnswer(TRACE_ANSWER);
    EndDataWait();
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
    Line().dropWaiting();
    WriteRequest();
    AwaitAnswer(kLinkAnswerTimeoutS);
}

void AwaitStreamFrame() {
    gDataCommand = kCmdReadData; // every streamed frame is a data answer
    gDroppedInWait = 0;
    Line().awaitStreamFrame();
    if (BytesOutstanding == 0 && LinkTraceOn())
        LinkTrace(TRACE_STREAM, RequestCommand(), RxFrame, kFrameBytes);
    EndDataWait();
}

void WaitProcessingEvents(double seconds) {
    const double start = Timer();
    while (Timer() - start < seconds && !EndFlag)
        WaitForEvents(start + seconds);
}

void FlushSerialLink() {
    Line().dropWaiting();
}

void StreamOff() {
    BuildRequest(kCmdStream, 0, 0, 0);
    Line().dropWaiting();
    // Nobody waits any more: a streamed frame still on its way is thrown away by
    // the TCP handler instead of landing in RxFrame as if it had been asked for.
    BytesOutstanding = 0;
    WriteRequest();
}

int IdentifyExchange() {
    StreamOff();
    WaitProcessingEvents(kLinkIdentifyPauseS);
    if (EndFlag) return -1;

    BuildRequest(kCmdIdentify, 0, 0, 0);
    const LinkTransport& line = Line();
    line.dropWaiting();
    WriteResult = static_cast<int16_t>(line.write(line.identifyWriteTimeoutMs));
    TraceRequest();
    AwaitAnswer(line.identifyTimeoutS);
    if (BytesOutstanding != 0) return 0;
    // The text ends at its first zero byte; the last four bytes are always zero.
    std::memset(IdentText, 0, sizeof IdentText);
    std::memcpy(IdentText, RxFrame, kFrameBytes);
    EscapeSensorText(IdentText, IdentShown, sizeof IdentShown);
    return 1;
}

void IdentifySensor() {
    const int answered = IdentifyExchange();
    if (answered < 0) return; // the program ends
    if (answered == 0) {
        LinkTimeout();
        return;
    }
    LinkOk = 1;
    ShowLinkStatus(IdentShown);
    NoteLinkConnected(IdentShown);
    // The program reads the sensor's parameters into its panels here.
    if (LinkIdentifiedReaction != nullptr) LinkIdentifiedReaction();
}

uint16_t LinkFailureCause() {
    if (gOpenCause != CAUSE_NONE) return gOpenCause;
    if (Line().gone()) return CAUSE_CLOSED;
    return BytesOutstanding == 0 ? CAUSE_WRONG_ANSWER : CAUSE_NO_ANSWER;
}

void LinkTimeout() {
    RunFlag = 0;
    LinkOk = 0;
    NoteLinkFailed(LinkFailureCause());
    ShowLinkStatus("TIMEOUT");
    if (LinkTimeoutReaction != nullptr) LinkTimeoutReaction();
}

int AnswerBytesReceived() {
    return Line().answerBytes();
}

double IdentifyWaitS() {
    return Line().identifyTimeoutS;
}
