// SPDX-License-Identifier: GPL-3.0-or-later
// TCP client connections of the platform layer, over QTcpSocket.
//
// The client callback receives TCP_DATAREADY when bytes are waiting and
// TCP_DISCONNECT when the server has closed the connection. Both are
// dispatched from event processing only, never from inside ClientTCPWrite or
// ClientTCPRead. Bytes that a callback leaves unread after having read some,
// and bytes that arrive while it runs, produce another TCP_DATAREADY at the
// next event processing. After
// TCP_DISCONNECT the handle is no longer valid.
#pragma once

#include <cstddef>

enum TcpEventType { TCP_CONNECT = 1, TCP_DISCONNECT = 2, TCP_DATAREADY = 3 };

using TcpClientCallback = int (*)(unsigned handle, int xType, int errCode, void* callbackData);

// Results (>= 0 success)
constexpr int TCP_ERR_UNABLE_TO_REGISTER_SERVICE = -1;
constexpr int TCP_ERR_UNABLE_TO_ESTABLISH_CONNECTION = -2; // refused, unknown host, unreachable
constexpr int TCP_ERR_EXISTING_SERVER = -3;
constexpr int TCP_ERR_FAILED_TO_CONNECT = -4;
constexpr int TCP_ERR_SERVER_NOT_REGISTERED = -5;
constexpr int TCP_ERR_TOO_MANY_CONNECTIONS = -6;
constexpr int TCP_ERR_READ_FAILED = -7;
constexpr int TCP_ERR_WRITE_FAILED = -8;
constexpr int TCP_ERR_INVALID_PARAMETER = -9; // also an unknown handle
constexpr int TCP_ERR_OUT_OF_MEMORY = -10;
constexpr int TCP_ERR_TIMEOUT = -11;
constexpr int TCP_ERR_NO_CONNECTION = -12;
constexpr int TCP_ERR_GENERAL_IO = -13;
constexpr int TCP_ERR_CONNECTION_CLOSED = -14;

constexpr int kMaxTcpConnections = 8;

// Why the last ConnectToTCPServer failed, finer than its result code.
enum TcpConnectFailure {
    TCP_FAIL_NONE = 0,
    TCP_FAIL_REFUSED,
    TCP_FAIL_HOST_NOT_FOUND,
    TCP_FAIL_UNREACHABLE,
    TCP_FAIL_TIMEOUT,
    TCP_FAIL_OTHER,
};
int TcpLastConnectFailure();

// Connects within timeoutMs; *handle receives a handle > 0. Returns 0 or a negative TCP_ERR_ code.
int ConnectToTCPServer(unsigned* handle, unsigned port, const char* server, TcpClientCallback callback,
                       void* callbackData, unsigned timeoutMs);
int DisconnectFromTCPServer(unsigned handle); // no TCP_DISCONNECT for a close of our own
// Returns the number of bytes handed to the network within timeoutMs, or a negative error.
int ClientTCPWrite(unsigned handle, const void* data, size_t count, unsigned timeoutMs);
// Returns at once with the bytes waiting (at most count); when none are waiting,
// waits up to timeoutMs for some, processing events. Returns the number read,
// TCP_ERR_TIMEOUT, or TCP_ERR_CONNECTION_CLOSED when the connection is gone.
int ClientTCPRead(unsigned handle, void* buffer, size_t count, unsigned timeoutMs);
// Throws away every byte waiting on the connection, also those the system has
// received but not yet reported, without waiting. Returns the number dropped.
int ClientTCPDiscard(unsigned handle);
