// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_sensor.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstring>

#include "sim_pty.h"

namespace sim {

namespace {

constexpr uint8_t kExtraByte = 0xEE;
constexpr uint8_t kStrayByte = 0x5A;
constexpr qint64 kStrayQuietMs = 5; // line noise only this long after the last bytes sent
constexpr qint64 kStrayLeadMs = 2;  // noise put before an answer comes this long before it
constexpr int kMidFrameBytes = kFrameBytes / 2;
constexpr int kReadChunk = 4096; // bytes per read of the pty master
constexpr int kMaxWrongEchoWord = kFrameWords - 1;
constexpr int kCloseLingerMs = 20; // between the last bytes and the close, ms
constexpr uint16_t kStoreEepromCommand = 6;

} // namespace

const char* TraceKindName(TraceKind kind) {
    switch (kind) {
    case TraceKind::Request:
        return "REQUEST";
    case TraceKind::Answer:
        return "ANSWER";
    case TraceKind::Piece:
        return "PIECE";
    case TraceKind::Stream:
        return "STREAM";
    case TraceKind::Stray:
        return "STRAY";
    case TraceKind::NoAnswer:
        return "NOANSWER";
    case TraceKind::Closed:
        return "CLOSED";
    case TraceKind::Note:
        return "NOTE";
    }
    return "?";
}

std::string FormatTraceEntry(const TraceEntry& e) {
    char head[64];
    std::snprintf(head, sizeof head, "%10.6f %-8s cmd %3u ", e.timeS, TraceKindName(e.kind), e.command);
    std::string line = head;
    char hex[4];
    for (size_t i = 0; i < e.bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%s%02X", i ? " " : "", e.bytes[i]);
        line += hex;
    }
    if (!e.note.empty()) {
        line += e.bytes.empty() ? "" : "  ";
        line += "(" + e.note + ")";
    }
    return line;
}

SimSensor::SimSensor(const SimOptions& options, QObject* parent)
    : QObject(parent), options_(options), model_(options.target, options.idText.c_str()) {
    clock_.start();
    outTimer_.setSingleShot(true);
    outTimer_.setTimerType(Qt::PreciseTimer);
    connect(&outTimer_, &QTimer::timeout, this, [this]() { Pump(); });
    streamTimer_.setTimerType(Qt::PreciseTimer);
    connect(&streamTimer_, &QTimer::timeout, this, [this]() { OnStreamTick(); });
    connect(&strayTimer_, &QTimer::timeout, this, [this]() { OnStrayTick(); });
    if (options_.strayBytes > 0) strayTimer_.start(options_.strayIntervalMs);
    if (!options_.tracePath.empty()) traceFile_ = std::fopen(options_.tracePath.c_str(), "w");
}

SimSensor::~SimSensor() {
    PtyClose(ptyMaster_);
    PtyClose(ptySlave_);
    if (traceFile_) std::fclose(traceFile_);
}

double SimSensor::Now() const {
    return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

void SimSensor::AddTrace(TraceKind kind, uint16_t command, const uint8_t* bytes, int count,
                         const char* note) {
    TraceEntry e{Now(), kind, command, {}, note ? note : ""};
    if (bytes && count > 0) e.bytes.assign(bytes, bytes + count);
    if (traceFile_) {
        std::fprintf(traceFile_, "%s\n", FormatTraceEntry(e).c_str());
        std::fflush(traceFile_);
    }
    trace_.push_back(std::move(e));
}

std::vector<uint16_t> SimSensor::RequestCommands() const {
    std::vector<uint16_t> out;
    for (const TraceEntry& e : trace_)
        if (e.kind == TraceKind::Request) out.push_back(e.command);
    return out;
}

bool SimSensor::HasClient() const {
    return client_ != nullptr || ptyMaster_ >= 0;
}

// ---------------------------------------------------------------------------
// Transports

int SimSensor::ListenTcp(int port) {
    if (!server_) {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, [this]() { OnNewConnection(); });
    }
    if (!server_->isListening() && !server_->listen(QHostAddress::LocalHost, static_cast<quint16>(port)))
        return -1;
    tcpPort_ = server_->serverPort();
    return tcpPort_;
}

void SimSensor::OnNewConnection() {
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        if (client_) { // one client at a time: a new one replaces the old
            client_->disconnect(this);
            client_->abort();
            client_->deleteLater();
        }
        client_ = s;
        // Pieces of an answer go out when they are due: without this the second
        // piece waits for the acknowledgement of the first, which the client
        // delays by some 40 ms.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        inBuffer_.clear();
        AddTrace(TraceKind::Note, 0, nullptr, 0, "client connected");
        connect(s, &QTcpSocket::readyRead, this, [this, s]() {
            if (s == client_) OnBytes(s->readAll());
        });
        connect(s, &QTcpSocket::disconnected, this, [this, s]() {
            if (s != client_) return;
            client_ = nullptr;
            AddTrace(TraceKind::Note, 0, nullptr, 0, "client disconnected");
            s->deleteLater();
        });
    }
}

const char* SimSensor::OpenPty() {
    if (ptyMaster_ >= 0) return ptyPath_;
    int master = -1, slave = -1;
    if (!PtyOpen(model_.baudCode, &master, &slave, ptyPath_, sizeof ptyPath_)) {
        ptyPath_[0] = '\0';
        return nullptr;
    }
    ptyMaster_ = master;
    ptySlave_ = slave; // kept open so that the master never sees a hang-up between clients
    ptyNotifier_ = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(ptyNotifier_, &QSocketNotifier::activated, this, [this]() { OnPtyReadable(); });
    return ptyPath_;
}

void SimSensor::OnPtyReadable() {
    char buf[kReadChunk];
    for (;;) {
        const long n = PtyRead(ptyMaster_, buf, sizeof buf);
        if (n > 0) {
            OnBytes(QByteArray(buf, static_cast<int>(n)));
            if (ptyMaster_ < 0) return; // closed by a fault while answering
            continue;
        }
        if (n == 0) return;
        // The line is gone: stop listening instead of spinning on it.
        ptyNotifier_->setEnabled(false);
        return;
    }
}

void SimSensor::WriteOut(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    lastWriteMs_ = clock_.elapsed();
    if (client_) {
        client_->write(bytes);
        client_->flush();
    }
    if (ptyMaster_ >= 0) {
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const long n = PtyWrite(ptyMaster_, p, static_cast<size_t>(left));
            if (n > 0) {
                p += n;
                left -= n;
            } else {
                AddTrace(TraceKind::Note, 0, nullptr, 0, "line full, bytes dropped");
                break;
            }
        }
    }
}

void SimSensor::CloseClient() {
    if (client_) {
        QTcpSocket* s = client_;
        client_ = nullptr;
        s->disconnect(this);
        s->disconnectFromHost();
        s->deleteLater();
    }
    if (ptyMaster_ >= 0) {
        delete ptyNotifier_;
        ptyNotifier_ = nullptr;
        PtyClose(ptyMaster_);
        PtyClose(ptySlave_);
        ptyMaster_ = ptySlave_ = -1;
    }
    out_.clear();
    inBuffer_.clear();
    AddTrace(TraceKind::Closed, 0, nullptr, 0, "connection closed by the sensor");
}

void SimSensor::SendRaw(const uint8_t* bytes, int count) {
    WriteOut(QByteArray(reinterpret_cast<const char*>(bytes), count));
    AddTrace(TraceKind::Stray, 0, bytes, count);
}

void SimSensor::SendHeldRest() {
    if (heldRest_.isEmpty()) return;
    Queue({clock_.elapsed(), heldRest_, TraceKind::Piece, heldCommand_, false});
    heldRest_.clear();
}

// ---------------------------------------------------------------------------
// Requests and answers

void SimSensor::OnBytes(const QByteArray& data) {
    inBuffer_.append(data);
    int skipped = 0;
    while (inBuffer_.size() >= 2) {
        // With resync, anything before a sync word is line noise; otherwise the
        // next 36 bytes are the next request, whatever they hold.
        if (options_.resync && (inBuffer_[0] != 0x00 || inBuffer_[1] != 0x55)) {
            inBuffer_.remove(0, 1);
            ++skipped;
            continue;
        }
        if (inBuffer_.size() < kFrameBytes) break;
        uint8_t req[kFrameBytes];
        std::memcpy(req, inBuffer_.constData(), kFrameBytes);
        inBuffer_.remove(0, kFrameBytes);
        if (skipped) {
            AddTrace(TraceKind::Note, 0, nullptr, 0, "bytes before a sync word skipped");
            skipped = 0;
        }
        HandleRequest(req);
        if (!HasClient()) return;
    }
}

void SimSensor::HandleRequest(const uint8_t* req) {
    const uint16_t cmd = GetWord(req, 1);
    ++requests_;
    AddTrace(TraceKind::Request, cmd, req, kFrameBytes);
    SendHeldRest(); // into the wait for this request's answer
    const char* fault = nullptr;
    if (req[0] != 0x00 || req[1] != 0x55)
        fault = "no sync word";
    else if (clock_.elapsed() < busyUntilMs_)
        fault = "busy storing the EEPROM";
    else if (options_.silent)
        fault = "silent";
    else if (options_.answerFirst >= 0 && requests_ > options_.answerFirst)
        fault = "answers only the first requests";
    else if (options_.dropCommand >= 0 && cmd == options_.dropCommand)
        fault = "command dropped";
    if (fault) {
        AddTrace(TraceKind::NoAnswer, cmd, nullptr, 0, fault);
        return;
    }
    uint8_t ans[kFrameBytes];
    const int n = model_.Answer(req, ans);
    UpdateStreamTimer();
    if (n == 0) {
        AddTrace(TraceKind::NoAnswer, cmd, nullptr, 0,
                 cmd == 50 ? (model_.streaming ? "stream on" : "stream off") : "unknown command");
        return;
    }
    const int w = options_.wrongEchoWord;
    if (w > 0 && w <= kMaxWrongEchoWord && ans[0] == 0x00 && ans[1] == 0xAA) ans[2 * w + 1] ^= 0x01;
    SendFrame(ans, TraceKind::Answer, cmd);
    if (cmd == kStoreEepromCommand) busyUntilMs_ = clock_.elapsed() + options_.eepromBusyMs;
}

void SimSensor::SendFrame(const uint8_t* frame, TraceKind kind, uint16_t command) {
    if (closed_) return;
    qint64 due = clock_.elapsed() + (options_.delayMs > 0 ? options_.delayMs : 0);
    QByteArray bytes(reinterpret_cast<const char*>(frame), kFrameBytes);
    if (options_.closeAfterFrames >= 0 && framesSent_ >= options_.closeAfterFrames) {
        closed_ = true;
        Queue({due, options_.closeMidFrame ? bytes.left(kMidFrameBytes) : QByteArray(), TraceKind::Piece,
               command, true});
        return;
    }
    ++framesSent_;
    if (options_.strayBeforeAnswer > 0) {
        Queue({due, QByteArray(options_.strayBeforeAnswer, static_cast<char>(kStrayByte)), TraceKind::Stray,
               command, false});
        due += kStrayLeadMs;
    }
    if (options_.extraBytes > 0) bytes.append(options_.extraBytes, static_cast<char>(kExtraByte));
    if (options_.splitAt > 0 && options_.splitAt < bytes.size() && options_.restWithNextRequest) {
        SendHeldRest(); // a rest not yet sent goes first
        heldRest_ = bytes.mid(options_.splitAt);
        heldCommand_ = command;
        Queue({due, bytes.left(options_.splitAt), TraceKind::Piece, command, false});
    } else if (options_.splitAt > 0 && options_.splitAt < bytes.size()) {
        Queue({due, bytes.left(options_.splitAt), TraceKind::Piece, command, false});
        Queue({due + options_.splitGapMs, bytes.mid(options_.splitAt), TraceKind::Piece, command, false});
    } else {
        Queue({due, bytes, kind, command, false});
    }
}

void SimSensor::Queue(OutJob job) {
    out_.push_back(std::move(job));
    Pump();
}

void SimSensor::Pump() {
    while (!out_.empty() && out_.front().dueMs <= clock_.elapsed()) {
        OutJob job = std::move(out_.front());
        out_.pop_front();
        WriteOut(job.bytes);
        if (!job.bytes.isEmpty())
            AddTrace(job.kind, job.command, reinterpret_cast<const uint8_t*>(job.bytes.constData()),
                     static_cast<int>(job.bytes.size()));
        if (job.closeAfter) {
            // Give the client a moment to take the last bytes: a pty drops unread
            // input when its master closes.
            out_.clear();
            QTimer::singleShot(kCloseLingerMs, this, [this]() { CloseClient(); });
            return;
        }
        if (job.command == 190 && job.kind != TraceKind::Stream && ptySlave_ >= 0) {
            // The echo went out at the old rate; now the line changes (nominal on a pty).
            PtySetBaud(ptySlave_, model_.baudCode);
        }
    }
    if (!out_.empty()) {
        const qint64 wait = out_.front().dueMs - clock_.elapsed();
        outTimer_.start(static_cast<int>(wait > 0 ? wait : 0));
    }
}

void SimSensor::UpdateStreamTimer() {
    if (model_.streaming && !streamTimer_.isActive())
        streamTimer_.start(options_.streamIntervalMs > 0 ? options_.streamIntervalMs : 1);
    else if (!model_.streaming && streamTimer_.isActive())
        streamTimer_.stop();
}

void SimSensor::OnStreamTick() {
    if (!model_.streaming || !HasClient()) return;
    if (!options_.streamGloss.empty()) {
        if (streamGlossAt_ >= options_.streamGloss.size()) return;
        model_.target.gloss = options_.streamGloss[streamGlossAt_++];
    }
    uint8_t frame[kFrameBytes];
    model_.MakeDataFrame(frame);
    SendFrame(frame, TraceKind::Stream, 5);
}

void SimSensor::OnStrayTick() {
    if (options_.strayBytes <= 0 || !HasClient()) return;
    // Line noise falls between exchanges, not into one: a request already on the
    // line is answered first, and the noise waits for a tick when the line is quiet.
    if (client_) client_->waitForReadyRead(0);
    if (ptyMaster_ >= 0) OnPtyReadable();
    if (!out_.empty() || !inBuffer_.isEmpty() || !HasClient()) return;
    if (lastWriteMs_ >= 0 && clock_.elapsed() - lastWriteMs_ < kStrayQuietMs) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(options_.strayBytes), kStrayByte);
    SendRaw(bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace sim
