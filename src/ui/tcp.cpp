// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tcp.h"

#include "ui/ui.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#ifndef _WIN32
#include <poll.h>
#endif

namespace {

constexpr double kMsPerSecond = 1000.0;
constexpr int kDiscardChunkBytes = 1024; // bytes per read while discarding

struct TcpSlot {
    QTcpSocket* socket;
    unsigned handle; // 0: slot free
    TcpClientCallback callback;
    void* callbackData;
    int inLayerCall; // > 0 while ClientTCPWrite/ClientTCPRead run: events wait
    bool pendingData;
    bool pendingDisconnect;
    bool inCallback;
    qint64 takenInCallback; // bytes the running TCP_DATAREADY callback has read so far
};

TcpSlot g_slots[kMaxTcpConnections];
unsigned g_lastHandle = 0;
int g_lastFailure = TCP_FAIL_NONE;

TcpSlot* FindSlot(unsigned handle) {
    if (handle == 0) return nullptr;
    for (TcpSlot& s : g_slots)
        if (s.handle == handle) return &s;
    return nullptr;
}

void DispatchDisconnect(TcpSlot* s);
void DispatchData(TcpSlot* s);

void ScheduleData(TcpSlot* s) {
    const unsigned handle = s->handle;
    QTimer::singleShot(0, s->socket, [s, handle]() {
        if (s->handle == handle) DispatchData(s);
    });
}

void DispatchData(TcpSlot* s) {
    if (!s->handle || !s->callback) return;
    if (s->inLayerCall > 0 || s->inCallback) {
        s->pendingData = true;
        return;
    }
    s->pendingData = false;
    const unsigned handle = s->handle;
    const qint64 before = s->socket->bytesAvailable();
    if (before <= 0) return;
    s->inCallback = true;
    s->takenInCallback = 0;
    s->callback(handle, TCP_DATAREADY, 0, s->callbackData);
    s->inCallback = false;
    if (s->handle != handle) return; // disconnected meanwhile
    // Bytes left after the callback took some, or that came while it ran, get
    // another turn: the socket does not signal bytes that arrive while its own
    // signal is being handled, so nothing else would report them before the
    // next bytes come. Bytes the callback left untouched, with nothing new,
    // wait for the next arrival.
    const qint64 after = s->socket->bytesAvailable();
    const bool arrived = after > before - s->takenInCallback;
    if (after > 0 && (s->takenInCallback > 0 || arrived || s->pendingData)) ScheduleData(s);
    if (s->pendingDisconnect) DispatchDisconnect(s);
}

void DispatchDisconnect(TcpSlot* s) {
    if (!s->handle) return;
    if (s->inLayerCall > 0 || s->inCallback) {
        s->pendingDisconnect = true;
        return;
    }
    const unsigned handle = s->handle;
    TcpClientCallback cb = s->callback;
    void* data = s->callbackData;
    s->handle = 0; // the handle ends with the connection
    s->pendingDisconnect = false;
    s->pendingData = false;
    if (cb) cb(handle, TCP_DISCONNECT, 0, data);
}

// Events pending after a layer call that deferred them run at the next event processing.
void ReleaseDeferred(TcpSlot* s) {
    const unsigned handle = s->handle;
    if (!handle || s->inLayerCall > 0) return;
    if (s->pendingData || s->pendingDisconnect)
        QTimer::singleShot(0, s->socket, [s, handle]() {
            if (s->handle != handle) return;
            if (s->pendingData) DispatchData(s);
            if (s->handle == handle && s->pendingDisconnect) DispatchDisconnect(s);
        });
}

QTcpSocket* SlotSocket(TcpSlot* s) {
    if (!s->socket) {
        s->socket = new QTcpSocket(); // lives as long as the program
        QObject::connect(s->socket, &QTcpSocket::readyRead, s->socket, [s]() { DispatchData(s); });
        QObject::connect(s->socket, &QTcpSocket::disconnected, s->socket, [s]() {
            if (s->handle) DispatchDisconnect(s);
        });
    }
    return s->socket;
}

int ConnectErrorCode(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::SocketTimeoutError:
        return TCP_ERR_TIMEOUT;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
        return TCP_ERR_UNABLE_TO_ESTABLISH_CONNECTION;
    case QAbstractSocket::SocketResourceError:
        return TCP_ERR_OUT_OF_MEMORY;
    default:
        return TCP_ERR_FAILED_TO_CONNECT;
    }
}

int ConnectFailure(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return TCP_FAIL_REFUSED;
    case QAbstractSocket::HostNotFoundError:
        return TCP_FAIL_HOST_NOT_FOUND;
    case QAbstractSocket::NetworkError:
        return TCP_FAIL_UNREACHABLE;
    case QAbstractSocket::SocketTimeoutError:
        return TCP_FAIL_TIMEOUT;
    default:
        return TCP_FAIL_OTHER;
    }
}

} // namespace

int ConnectToTCPServer(unsigned* handle, unsigned port, const char* server, TcpClientCallback callback,
                       void* callbackData, unsigned timeoutMs) {
    g_lastFailure = TCP_FAIL_OTHER;
    if (!handle || !server || port > 65535) return TCP_ERR_INVALID_PARAMETER;
    *handle = 0;
    TcpSlot* s = nullptr;
    for (TcpSlot& candidate : g_slots)
        if (!candidate.handle) {
            s = &candidate;
            break;
        }
    if (!s) return TCP_ERR_TOO_MANY_CONNECTIONS;
    QTcpSocket* socket = SlotSocket(s);
    socket->abort();
    socket->connectToHost(QString::fromLocal8Bit(server), static_cast<quint16>(port));
    if (!socket->waitForConnected(static_cast<int>(timeoutMs))) {
        const int code = ConnectErrorCode(socket->error());
        g_lastFailure = ConnectFailure(socket->error());
        socket->abort();
        return code;
    }
    s->handle = ++g_lastHandle;
    if (s->handle == 0) s->handle = ++g_lastHandle;
    s->callback = callback;
    s->callbackData = callbackData;
    s->inLayerCall = 0;
    s->pendingData = false;
    s->pendingDisconnect = false;
    s->inCallback = false;
    s->takenInCallback = 0;
    *handle = s->handle;
    g_lastFailure = TCP_FAIL_NONE;
    if (socket->bytesAvailable() > 0) ScheduleData(s);
    return 0;
}

int TcpLastConnectFailure() {
    return g_lastFailure;
}

int DisconnectFromTCPServer(unsigned handle) {
    TcpSlot* s = FindSlot(handle);
    if (!s) return TCP_ERR_INVALID_PARAMETER;
    s->handle = 0; // our own close sends no TCP_DISCONNECT
    s->socket->abort();
    return 0;
}

int ClientTCPWrite(unsigned handle, const void* data, size_t count, unsigned timeoutMs) {
    TcpSlot* s = FindSlot(handle);
    if (!s) return TCP_ERR_INVALID_PARAMETER;
    QTcpSocket* socket = s->socket;
    if (socket->state() != QAbstractSocket::ConnectedState) return TCP_ERR_CONNECTION_CLOSED;
    if (count == 0) return 0;
    ++s->inLayerCall;
    const qint64 queued = socket->write(static_cast<const char*>(data), static_cast<qint64>(count));
    qint64 pending = 0;
    if (queued >= 0) {
        // write() only queues: push the bytes out and wait for the rest.
        QElapsedTimer clock;
        clock.start();
        socket->flush();
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0 &&
               clock.elapsed() < static_cast<qint64>(timeoutMs))
            socket->waitForBytesWritten(static_cast<int>(timeoutMs - clock.elapsed()));
        pending = socket->bytesToWrite();
    }
    --s->inLayerCall;
    ReleaseDeferred(s);
    if (queued < 0) return TCP_ERR_WRITE_FAILED;
    const qint64 written = static_cast<qint64>(count) - pending;
    return static_cast<int>(written < 0 ? 0 : written);
}

int ClientTCPRead(unsigned handle, void* buffer, size_t count, unsigned timeoutMs) {
    TcpSlot* s = FindSlot(handle);
    if (!s) return TCP_ERR_INVALID_PARAMETER;
    if (count == 0) return 0;
    QTcpSocket* socket = s->socket;
    if (socket->bytesAvailable() <= 0) {
        ++s->inLayerCall;
        QElapsedTimer clock;
        clock.start();
        const double deadline = Timer() + timeoutMs / kMsPerSecond;
        while (s->handle == handle && socket->bytesAvailable() <= 0 &&
               socket->state() == QAbstractSocket::ConnectedState &&
               clock.elapsed() < static_cast<qint64>(timeoutMs)) {
            if (WaitForEvents(deadline) < 0) // no event loop: wait on the socket alone
                socket->waitForReadyRead(static_cast<int>(timeoutMs - clock.elapsed()));
        }
        --s->inLayerCall;
        if (socket->bytesAvailable() <= 0) {
            const bool gone = socket->state() != QAbstractSocket::ConnectedState || s->handle != handle;
            ReleaseDeferred(s);
            return gone ? TCP_ERR_CONNECTION_CLOSED : TCP_ERR_TIMEOUT;
        }
    }
    const qint64 got = socket->read(static_cast<char*>(buffer), static_cast<qint64>(count));
    if (got > 0 && s->inCallback) s->takenInCallback += got;
    ReleaseDeferred(s);
    return got < 0 ? TCP_ERR_READ_FAILED : static_cast<int>(got);
}

// The system holds bytes the socket has not taken in yet, or the end of the
// connection. Asked before each request, where nothing usually waits: the
// socket's own zero wait would report a time-out each time.
static bool SystemHoldsInput(QTcpSocket* socket) {
#ifndef _WIN32
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0) return false;
    pollfd p{static_cast<int>(fd), POLLIN, 0};
    return ::poll(&p, 1, 0) != 0; // an error too: the socket's wait tells
#else
    (void)socket;
    return true;
#endif
}

int ClientTCPDiscard(unsigned handle) {
    TcpSlot* s = FindSlot(handle);
    if (!s) return TCP_ERR_INVALID_PARAMETER;
    QTcpSocket* socket = s->socket;
    ++s->inLayerCall;
    // Bytes the system has received but the socket has not yet taken in count too.
    if (socket->state() == QAbstractSocket::ConnectedState && SystemHoldsInput(socket)) socket->waitForReadyRead(0);
    qint64 dropped = 0;
    char scratch[kDiscardChunkBytes];
    for (;;) {
        const qint64 n = socket->read(scratch, sizeof scratch);
        if (n <= 0) break;
        dropped += n;
    }
    --s->inLayerCall;
    ReleaseDeferred(s);
    return static_cast<int>(dropped);
}
