// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/rs232.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

constexpr int kDevicePathSize = 260;     // bytes, longest device path kept
constexpr double kDefaultTimeoutS = 5.0; // ComWrt/ComRd time-out until SetComTime, seconds
constexpr int kPortsPerFamily = 16;      // numbers per device family on Linux
constexpr int kMsPerSecond = 1000;

struct ComSlot {
    QSerialPort* port;
    double timeoutS;
    int inputQueueSize;
    int denied;  // the last opening failed for want of permission
    int failure; // ComOpenFailure of the last opening
};

ComSlot g_slots[kMaxComPorts + 1];
char g_overrides[kMaxComPorts + 1][kDevicePathSize];

bool ValidPort(int port) {
    return port >= 1 && port <= kMaxComPorts;
}

QSerialPort* OpenPort(int port) {
    if (!ValidPort(port)) return nullptr;
    QSerialPort* p = g_slots[port].port;
    return (p && p->isOpen()) ? p : nullptr;
}

int TimeoutMs(int port) {
    return static_cast<int>(g_slots[port].timeoutS * kMsPerSecond);
}

void CopyBounded(char* out, size_t size, const char* text) {
    if (size == 0) return;
    std::snprintf(out, size, "%s", text);
}

QSerialPort::Parity ParityFromCode(int parity) {
    switch (parity) {
    case COM_PARITY_ODD:
        return QSerialPort::OddParity;
    case COM_PARITY_EVEN:
        return QSerialPort::EvenParity;
    case COM_PARITY_MARK:
        return QSerialPort::MarkParity;
    case COM_PARITY_SPACE:
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

int OpenErrorCode(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return COM_ERR_NO_PORT_FOUND;
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        return COM_ERR_CANNOT_OPEN;
    case QSerialPort::TimeoutError:
        return COM_ERR_TIMEOUT;
    default:
        return COM_ERR_CANNOT_OPEN;
    }
}

// A permission error of QSerialPort is also what it reports for a device that
// another program holds (its lock file, or the device busy): the error text
// tells them apart.
int OpenFailure(const QSerialPort* p, const char* device) {
#ifndef _WIN32
    // The lock is taken before the device is opened: a device that is not
    // there may fail on the lock of another opener of the same name.
    if (!QFileInfo::exists(QString::fromLocal8Bit(device))) return COM_FAIL_NO_DEVICE;
    // Nor is the device itself tried when the lock cannot be had: a lock of
    // another user's program (running, or ended and left behind where this user
    // cannot remove it) on a device this user may not open at all. The want of
    // permission is the cause to name, since it stays after the other program ends.
    if (::access(device, R_OK | W_OK) != 0 && errno == EACCES) return COM_FAIL_PERMISSION;
#else
    (void)device;
#endif
    switch (p->error()) {
    case QSerialPort::DeviceNotFoundError:
        return COM_FAIL_NO_DEVICE;
    case QSerialPort::PermissionError: {
#ifdef _WIN32
        return COM_FAIL_IN_USE; // access denied: another program has the port open
#else
        const QString text = p->errorString();
        if (text.contains(QLatin1String("lock"), Qt::CaseInsensitive) ||
            text == QString::fromLocal8Bit(std::strerror(EBUSY)))
            return COM_FAIL_IN_USE;
        return COM_FAIL_PERMISSION;
#endif
    }
    default:
        return COM_FAIL_OTHER;
    }
}

QSerialPort* SlotPort(int port) {
    ComSlot& slot = g_slots[port];
    if (!slot.port) {
        slot.port = new QSerialPort(); // lives as long as the program
        QSerialPort* p = slot.port;
        // The other end went away (e.g. the master of a pseudo-terminal closed):
        // QSerialPort reports a resource or read error on every pass but stays
        // open, so close it here.
        QObject::connect(p, &QSerialPort::errorOccurred, p, [p](QSerialPort::SerialPortError error) {
            if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) && p->isOpen())
                p->close();
        });
    }
    return slot.port;
}

} // namespace

int ComPortDeviceName(int port, char* out, size_t size) {
    if (size > 0) out[0] = '\0';
    if (!ValidPort(port)) return 0;
    if (g_overrides[port][0]) {
        CopyBounded(out, size, g_overrides[port]);
        return 1;
    }
    char var[32];
    std::snprintf(var, sizeof var, "KORVEX_COM%d", port);
    const char* env = std::getenv(var);
    if (env && env[0]) {
        CopyBounded(out, size, env);
        return 1;
    }
#ifdef _WIN32
    char name[32];
    std::snprintf(name, sizeof name, "COM%d", port);
    CopyBounded(out, size, name);
    return 1;
#else
    static const char* const kFamilies[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM"};
    const int family = (port - 1) / kPortsPerFamily;
    if (family >= static_cast<int>(sizeof kFamilies / sizeof kFamilies[0])) return 0;
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", kFamilies[family], (port - 1) % kPortsPerFamily);
    CopyBounded(out, size, name);
    return 1;
#endif
}

void SetComPortDevice(int port, const char* path) {
    if (!ValidPort(port)) return;
    CopyBounded(g_overrides[port], kDevicePathSize, path ? path : "");
}

int OpenComConfig(int port, const char* deviceName, long baudRate, int parity, int dataBits, int stopBits,
                  int inputQueueSize, int outputQueueSize) {
    (void)outputQueueSize; // Qt's output buffer grows as needed; ComWrt waits until it drains
    if (!ValidPort(port)) return COM_ERR_INVALID_PORT;
    g_slots[port].failure = COM_FAIL_OTHER;
    if (baudRate <= 0 || parity < COM_PARITY_NONE || parity > COM_PARITY_SPACE || dataBits < 5 ||
        dataBits > 8 || stopBits < 1 || stopBits > 2)
        return COM_ERR_INVALID_PARAMETER;

    char device[kDevicePathSize];
    if (deviceName && deviceName[0])
        CopyBounded(device, sizeof device, deviceName);
    else if (!ComPortDeviceName(port, device, sizeof device)) {
        g_slots[port].failure = COM_FAIL_NO_DEVICE;
        return COM_ERR_NO_PORT_FOUND;
    }

    QSerialPort* p = SlotPort(port);
    if (p->isOpen()) p->close();
    p->setPortName(QString::fromLocal8Bit(device));
    p->setBaudRate(static_cast<qint32>(baudRate));
    p->setDataBits(static_cast<QSerialPort::DataBits>(dataBits));
    p->setParity(ParityFromCode(parity));
    p->setStopBits(stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    p->setFlowControl(QSerialPort::NoFlowControl);
    p->setReadBufferSize(inputQueueSize > 0 ? inputQueueSize : 0);
    g_slots[port].denied = 0;
    g_slots[port].failure = COM_FAIL_NONE;
    if (!p->open(QIODevice::ReadWrite)) {
        g_slots[port].failure = OpenFailure(p, device);
        g_slots[port].denied = g_slots[port].failure == COM_FAIL_PERMISSION ? 1 : 0;
        const int code = OpenErrorCode(p->error());
        p->clearError();
        return code;
    }
    g_slots[port].timeoutS = kDefaultTimeoutS;
    g_slots[port].inputQueueSize = inputQueueSize;
    return 0;
}

int CloseCom(int port) {
    if (!ValidPort(port)) return COM_ERR_INVALID_PORT;
    QSerialPort* p = g_slots[port].port;
    if (p && p->isOpen()) p->close();
    return 0;
}

int SetComTime(int port, double timeoutSeconds) {
    if (!ValidPort(port)) return COM_ERR_INVALID_PORT;
    if (!OpenPort(port)) return COM_ERR_PORT_NOT_OPEN;
    if (timeoutSeconds < 0.0) return COM_ERR_INVALID_PARAMETER;
    g_slots[port].timeoutS = timeoutSeconds;
    return 0;
}

int SetCTSMode(int port, int mode) {
    if (!ValidPort(port)) return COM_ERR_INVALID_PORT;
    QSerialPort* p = OpenPort(port);
    if (!p) return COM_ERR_PORT_NOT_OPEN;
    // Only the line settings change; no modem-line ioctl is needed (they fail on a pseudo-terminal).
    p->setFlowControl(mode ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    return 0;
}

int FlushInQ(int port) {
    if (!ValidPort(port)) return COM_ERR_INVALID_PORT;
    QSerialPort* p = OpenPort(port);
    if (!p) return COM_ERR_PORT_NOT_OPEN;
    p->clear(QSerialPort::Input);
    return 0;
}

int FlushOutQ(int port) {
    if (!ValidPort(port)) return COM_ERR_INVALID_PORT;
    QSerialPort* p = OpenPort(port);
    if (!p) return COM_ERR_PORT_NOT_OPEN;
    p->clear(QSerialPort::Output);
    return 0;
}

int ComWrt(int port, const void* buffer, int count) {
    if (!ValidPort(port)) return COM_ERR_INVALID_PORT;
    QSerialPort* p = OpenPort(port);
    if (!p) return COM_ERR_PORT_NOT_OPEN;
    if (count <= 0) return 0;
    const qint64 queued = p->write(static_cast<const char*>(buffer), count);
    if (queued < 0) return COM_ERR_IO;
    // write() only queues: push the bytes out now and wait for the rest.
    QElapsedTimer clock;
    clock.start();
    const int timeoutMs = TimeoutMs(port);
    p->flush();
    while (p->isOpen() && p->bytesToWrite() > 0 && clock.elapsed() < timeoutMs)
        p->waitForBytesWritten(static_cast<int>(timeoutMs - clock.elapsed()));
    if (!p->isOpen()) return COM_ERR_IO;
    const qint64 pending = p->bytesToWrite();
    if (pending > 0) p->clear(QSerialPort::Output); // what did not leave in time is dropped
    const qint64 written = count - pending;
    return static_cast<int>(written < 0 ? 0 : written);
}

int GetInQLen(int port) {
    if (!ValidPort(port)) return COM_ERR_INVALID_PORT;
    QSerialPort* p = OpenPort(port);
    if (!p) return COM_ERR_PORT_NOT_OPEN;
    const qint64 n = p->bytesAvailable();
    const int limit = g_slots[port].inputQueueSize;
    return static_cast<int>((limit > 0 && n > limit) ? limit : n);
}

int ComRd(int port, void* buffer, int count) {
    if (!ValidPort(port)) return COM_ERR_INVALID_PORT;
    QSerialPort* p = OpenPort(port);
    if (!p) return COM_ERR_PORT_NOT_OPEN;
    if (count <= 0) return 0;
    char* out = static_cast<char*>(buffer);
    qint64 got = p->read(out, count);
    if (got < 0) return COM_ERR_IO;
    QElapsedTimer clock;
    clock.start();
    const int timeoutMs = TimeoutMs(port);
    while (got < count && p->isOpen() && clock.elapsed() < timeoutMs) {
        if (!p->waitForReadyRead(static_cast<int>(timeoutMs - clock.elapsed()))) break;
        const qint64 more = p->read(out + got, count - got);
        if (more < 0) break;
        got += more;
    }
    return static_cast<int>(got);
}

int ComPortAccessDenied(int port) {
    return ValidPort(port) ? g_slots[port].denied : 0;
}

int ComPortOpenFailure(int port) {
    return ValidPort(port) ? g_slots[port].failure : COM_FAIL_NO_DEVICE;
}

int ComPortCatalogue(ComPortEntry* out, int max) {
    const QList<QSerialPortInfo> found = QSerialPortInfo::availablePorts();
    bool present[kMaxComPorts + 1] = {};
    int n = 0;
    // A device is present when the system lists it, or when a device put behind
    // the number (a pseudo-terminal, which the system does not list) exists.
    for (int port = 1; port <= kMaxComPorts && n < max; port++) {
        char device[kDevicePathSize];
        if (!ComPortDeviceName(port, device, sizeof device)) continue;
        const QString path = QString::fromLocal8Bit(device);
        QString name, description;
        for (const QSerialPortInfo& info : found) {
            if (info.systemLocation() == path || info.portName() == path) {
                name = info.portName();
                description = info.description();
                present[port] = true;
            }
        }
        char var[32];
        std::snprintf(var, sizeof var, "KORVEX_COM%d", port);
        const bool mine = g_overrides[port][0] != '\0' || std::getenv(var) != nullptr;
        if (!present[port] && mine && QFileInfo::exists(path)) {
            present[port] = true;
            name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
            if (path.startsWith(QLatin1String("/dev/pts/"))) description = QStringLiteral("pseudo-terminal");
        }
        if (!present[port]) continue;
        QString label = QStringLiteral("COM%1 \u2014 %2").arg(port).arg(name);
        if (!description.isEmpty()) label += QStringLiteral(", ") + description;
        out[n].port = port;
        out[n].present = 1;
        CopyBounded(out[n].label, sizeof out[n].label, label.toUtf8().constData());
        n++;
    }
    for (int port = 1; port <= kComListPlainPorts && n < max; port++) {
        if (present[port]) continue;
        out[n].port = port;
        out[n].present = 0;
        std::snprintf(out[n].label, sizeof out[n].label, "COM%d", port);
        n++;
    }
    return n;
}
