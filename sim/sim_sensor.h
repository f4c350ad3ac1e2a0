// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated sensor on a transport: a TCP server on loopback and/or a
// pseudo-terminal, with fault injection and a trace of every request and answer.
//
// In-process use (tests): construct with options, then ListenTcp(0) (returns
// the port) or OpenPty() (returns the slave path to open as a serial port);
// it answers while the Qt event loop runs (ProcessSystemEvents in the waits).
#pragma once

#include "sim_model.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace sim {

constexpr int kEepromBusyMs = 300; // a store of the parameters and the teach table, ms

struct SimOptions {
    SimTarget target;
    std::string idText = "KORVEX-2DEV SIM V4.8"; // answer to command 7, padded to 36 bytes with zero bytes
    int streamIntervalMs = 100;                  // one streamed frame per evaluated part, ms apart
    // When not empty: the GF RAW of the streamed parts in turn (in GF units, taken
    // to the tenth); after the last one the stream sends no more parts.
    std::vector<double> streamGloss;

    // Faults
    bool silent = false;   // never answer
    int answerFirst = -1;  // answer only the first N requests (-1: all)
    int dropCommand = -1;  // never answer this command code (-1: none)
    int wrongEchoWord = 0; // > 0: flip bit 0 of this word in every answer that carries the mark
    int splitAt = 0;       // > 0: send each answer as splitAt bytes, then the rest after splitGapMs
    int splitGapMs = 5;
    // with splitAt: the rest of each answer waits for the next request and goes
    // out before its answer, so it always falls into the requester's next wait
    // (SendHeldRest sends the last one)
    bool restWithNextRequest = false;
    int extraBytes = 0; // bytes of 0xEE appended to each answer
    int strayBytes = 0; // bytes of 0x5A sent every strayIntervalMs while no answer is going out
    int strayIntervalMs = 200;
    // > 0: this many bytes of 0x5A go out just before each answer and streamed
    // frame, into the requester's wait: noise that becomes the head of the answer
    int strayBeforeAnswer = 0;
    int closeAfterFrames = -1;  // close the connection once this many frames went out (-1: never)
    bool closeMidFrame = false; // ... and send half of the next frame before closing
    int delayMs = 0;            // delay of each answer
    // Storing into the EEPROM (command 6) keeps the sensor busy this long after
    // the request: requests that come meanwhile get no answer.
    int eepromBusyMs = kEepromBusyMs;
    // false: every 36 bytes are one request, as a sensor takes them; true: bytes
    // before a sync word 00 55 are skipped.
    bool resync = false;

    std::string tracePath; // when set, every trace entry is also written to this file
};

enum class TraceKind { Request, Answer, Piece, Stream, Stray, NoAnswer, Closed, Note };

struct TraceEntry {
    double timeS; // since the simulator started
    TraceKind kind;
    uint16_t command; // command word of the request (or answered request)
    std::vector<uint8_t> bytes;
    std::string note;
};

const char* TraceKindName(TraceKind kind);
// One readable line (no line end): time, kind, command, bytes in hex, note.
std::string FormatTraceEntry(const TraceEntry& e);

class SimSensor : public QObject {
  public:
    explicit SimSensor(const SimOptions& options = SimOptions(), QObject* parent = nullptr);
    ~SimSensor() override;

    // Listens on 127.0.0.1:port (0 picks a free port). Returns the port, or -1.
    int ListenTcp(int port = 0);
    int TcpPort() const { return tcpPort_; }
    // Opens a pseudo-terminal and serves its master side. Returns the slave's
    // path (open it as the serial port), or nullptr.
    const char* OpenPty();
    const char* PtyPath() const { return ptyPath_[0] ? ptyPath_ : nullptr; }

    SimOptions& Options() { return options_; } // faults may be changed at any time
    SimModel& Model() { return model_; }

    const std::vector<TraceEntry>& Trace() const { return trace_; }
    void ClearTrace() { trace_.clear(); }
    std::vector<uint16_t> RequestCommands() const; // command words of the requests, in order
    int RequestCount() const { return requests_; }
    int FramesSent() const { return framesSent_; }
    bool HasClient() const;

    void SendRaw(const uint8_t* bytes, int count); // stray bytes, now
    void SendHeldRest();                           // the rest held for the next request, now
    void CloseClient();                            // drops the TCP client / closes the pty

  private:
    struct OutJob {
        qint64 dueMs;
        QByteArray bytes;
        TraceKind kind;
        uint16_t command;
        bool closeAfter;
    };

    void OnNewConnection();
    void OnBytes(const QByteArray& data);
    void OnPtyReadable();
    void HandleRequest(const uint8_t* request);
    void SendFrame(const uint8_t* frame, TraceKind kind, uint16_t command);
    void Queue(OutJob job);
    void Pump();
    void WriteOut(const QByteArray& bytes);
    void OnStreamTick();
    void OnStrayTick();
    void UpdateStreamTimer();
    void AddTrace(TraceKind kind, uint16_t command, const uint8_t* bytes, int count, const char* note = "");
    double Now() const;

    SimOptions options_;
    SimModel model_;
    QTcpServer* server_ = nullptr;
    QTcpSocket* client_ = nullptr;
    int tcpPort_ = -1;
    int ptyMaster_ = -1;
    int ptySlave_ = -1;
    QSocketNotifier* ptyNotifier_ = nullptr;
    char ptyPath_[128] = {0};
    QByteArray inBuffer_;
    std::deque<OutJob> out_;
    QTimer outTimer_;
    QTimer streamTimer_;
    QTimer strayTimer_;
    QElapsedTimer clock_;
    std::vector<TraceEntry> trace_;
    FILE* traceFile_ = nullptr;
    int requests_ = 0;
    int framesSent_ = 0;
    size_t streamGlossAt_ = 0; // the next part of options_.streamGloss
    bool closed_ = false;      // the close-after fault has fired
    qint64 busyUntilMs_ = 0;   // storing the EEPROM until then (clock_ ms)
    qint64 lastWriteMs_ = -1;  // when bytes last went out (clock_ ms)
    QByteArray heldRest_;      // restWithNextRequest: the rest of the last answer
    uint16_t heldCommand_ = 0;
};

} // namespace sim
