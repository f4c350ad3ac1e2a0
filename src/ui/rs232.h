// SPDX-License-Identifier: GPL-3.0-or-later
// RS-232 ports of the platform layer, over QSerialPort.
//
// A port is addressed by its number (1 = COM1). ComPortDeviceName() is the one
// place that turns a number into a device:
//   - an override set with SetComPortDevice(n, path), else
//   - the environment variable KORVEX_COM<n> (e.g. KORVEX_COM3=/dev/pts/7), else
//   - Linux:   1..16 -> /dev/ttyS0..15, 17..32 -> /dev/ttyUSB0..15,
//              33..48 -> /dev/ttyACM0..15, 49..64 -> no device;
//     Windows: n -> COMn.
// A pseudo-terminal (its slave path) can stand behind any number this way.
//
// The input queue holds at most the queue size given to OpenComConfig; bytes
// beyond it wait in the driver. Bytes arrive in the queue while events are
// processed (ProcessSystemEvents). When the other end of the line goes away
// (a pseudo-terminal's master closes) or reading fails, the port is closed here.
#pragma once

#include <cstddef>

constexpr int kMaxComPorts = 64;

// Results (>= 0 success)
constexpr int COM_ERR_UNKNOWN_SYSTEM = -1;
constexpr int COM_ERR_INVALID_PORT = -2;
constexpr int COM_ERR_PORT_NOT_OPEN = -3;
constexpr int COM_ERR_IO = -4;
constexpr int COM_ERR_INVALID_PARAMETER = -5;
constexpr int COM_ERR_NO_PORT_FOUND = -6;
constexpr int COM_ERR_CANNOT_OPEN = -7; // also when access is denied
constexpr int COM_ERR_TIMEOUT = -99;

// Parity codes
constexpr int COM_PARITY_NONE = 0;
constexpr int COM_PARITY_ODD = 1;
constexpr int COM_PARITY_EVEN = 2;
constexpr int COM_PARITY_MARK = 3;
constexpr int COM_PARITY_SPACE = 4;

// Opens port with the line settings; deviceName "" (or null) takes the device
// of ComPortDeviceName. A port that is open is closed first. Returns 0 or a
// negative COM_ERR_ code.
int OpenComConfig(int port, const char* deviceName, long baudRate, int parity, int dataBits, int stopBits,
                  int inputQueueSize, int outputQueueSize);
int CloseCom(int port); // closing a port that is not open is harmless
// Time-out of ComWrt and ComRd, seconds.
int SetComTime(int port, double timeoutSeconds);
// 0 no handshake, non-zero CTS/RTS handshake.
int SetCTSMode(int port, int mode);
int FlushInQ(int port);  // drops every byte received and not yet read
int FlushOutQ(int port); // drops every byte not yet sent
// Writes count bytes; returns the number handed to the device within the
// time-out (bytes still pending then are dropped), or a negative error.
int ComWrt(int port, const void* buffer, int count);
// Bytes in the input queue, or a negative error.
int GetInQLen(int port);
// Reads up to count bytes, waiting at most the time-out for missing ones;
// returns the number read or a negative error.
int ComRd(int port, void* buffer, int count);

// Device behind a port number (see above). Returns 1 and fills out, or 0 when
// the number has no device (out then empty).
int ComPortDeviceName(int port, char* out, size_t size);
// Puts a device (e.g. a pseudo-terminal) behind a port number; null or "" removes it.
void SetComPortDevice(int port, const char* path);

// The port numbers the selector offers: first those whose device is present on
// this machine, with its name and description ("COM17 — ttyUSB0, FT232R USB UART"),
// in number order; then the numbers 1..kComListPlainPorts without a device.
constexpr int kComListPlainPorts = 16;
constexpr int kComLabelSize = 128;
struct ComPortEntry {
    int port;
    int present; // 1 when a device stands behind the number now
    char label[kComLabelSize];
};
// Fills at most max entries; returns their count.
int ComPortCatalogue(ComPortEntry* out, int max);
// 1 when the last OpenComConfig of port failed for want of permission.
int ComPortAccessDenied(int port);
// Why the last OpenComConfig of port failed, finer than its result code.
enum ComOpenFailure {
    COM_FAIL_NONE = 0,
    COM_FAIL_NO_DEVICE,  // nothing stands behind the number or the path
    COM_FAIL_PERMISSION, // the user may not open the device
    COM_FAIL_IN_USE,     // another program holds it
    COM_FAIL_OTHER,
};
int ComPortOpenFailure(int port);
