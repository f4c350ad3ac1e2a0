// SPDX-License-Identifier: GPL-3.0-or-later
#include "plant/modbus.h"

#include <QHostAddress>
#include <QModbusTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <cstring>

#include "link/com232.h"
#include "link/linkstate.h"
#include "ui/ui.h"

namespace {

constexpr double kMsPerS = 1000.0;
constexpr uint16_t kAgeUnknown = 65535; // ms: no frame, or one older than this
constexpr int kSayBytes = 300;

// addresses of the input registers that are not a frame's value
constexpr int kRegCounter = 0;
constexpr int kRegLink = 1;
constexpr int kRegAge = 2;
constexpr int kRegFirstValue = 3;
// discrete inputs
constexpr int kDiConnected = 0;
constexpr int kDiFresh = 1;
constexpr int kDiRunning = 2;
constexpr int kDiAlarm = 3;

// The function codes that write: every one is refused, the server is read-only.
constexpr quint8 kWriteFunctions[] = {0x05, 0x06, 0x0F, 0x10, 0x15, 0x16, 0x17};

uint16_t Counter = 0;
double LastFrameS = -1.0;
int Running = -1; // -1: the link's run flag says
int AlarmOpen = 0;
int Clients = 0;

class ReadOnlyServer;
ReadOnlyServer* Server = nullptr;

// The age, link and fresh values as they are at the moment a client reads.
uint16_t LiveInputRegister(int address, uint16_t stored) {
    if (address == kRegLink) return LinkState;
    if (address != kRegAge) return stored;
    if (LastFrameS < 0.0) return kAgeUnknown;
    const double ms = (Timer() - LastFrameS) * kMsPerS;
    return ms >= kAgeUnknown ? kAgeUnknown : static_cast<uint16_t>(ms);
}

uint16_t LiveDiscreteInput(int address) {
    switch (address) {
    case kDiConnected:
        return LinkState == LINK_CONNECTED;
    case kDiFresh:
        return LastFrameS >= 0.0 && Timer() - LastFrameS < kModbusFreshS;
    case kDiRunning:
        return Running >= 0 ? Running != 0 : RunFlag != 0;
    case kDiAlarm:
        return AlarmOpen != 0;
    default:
        return 0;
    }
}

// Each client's socket says its unit id to the server before the server reads the
// request, so every unit id is answered as the server's own.
class AnyUnit : public QModbusTcpConnectionObserver {
  public:
    bool acceptNewConnection(QTcpSocket* client) override;
};

class ReadOnlyServer : public QModbusTcpServer {
  protected:
    bool readData(QModbusDataUnit* unit) const override {
        if (!QModbusTcpServer::readData(unit)) return false;
        for (qsizetype i = 0; i < unit->valueCount(); ++i) {
            const int address = unit->startAddress() + static_cast<int>(i);
            if (unit->registerType() == QModbusDataUnit::InputRegisters)
                unit->setValue(i, LiveInputRegister(address, unit->value(i)));
            else if (unit->registerType() == QModbusDataUnit::DiscreteInputs)
                unit->setValue(i, LiveDiscreteInput(address));
        }
        return true;
    }

    QModbusResponse processRequest(const QModbusPdu& request) override {
        for (quint8 f : kWriteFunctions)
            if (request.functionCode() == f)
                return QModbusExceptionResponse(request.functionCode(),
                                                QModbusExceptionResponse::IllegalFunction);
        return QModbusTcpServer::processRequest(request);
    }
};

bool AnyUnit::acceptNewConnection(QTcpSocket* client) {
    ++Clients;
    // connected before the server's own handler, so it runs first
    QObject::connect(client, &QTcpSocket::readyRead, client, [client] {
        char head[7];
        if (Server != nullptr && client->peek(head, sizeof head) == static_cast<qint64>(sizeof head))
            Server->setServerAddress(static_cast<quint8>(head[6]));
    });
    return true;
}

void SetFloat(int index, double value) {
    const float f = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    Server->setData(QModbusDataUnit::InputRegisters, static_cast<quint16>(kModbusFloatBase + 2 * index),
                    static_cast<quint16>(bits >> 16));
    Server->setData(QModbusDataUnit::InputRegisters, static_cast<quint16>(kModbusFloatBase + 2 * index + 1),
                    static_cast<quint16>(bits & 0xFFFFu));
}

void SayF(ModbusSayFn say, const char* format, const char* host, int port, const char* why) {
    char text[kSayBytes];
    std::snprintf(text, sizeof text, format, host, port, why);
    if (say != nullptr) say(text);
}

} // namespace

int StartModbusServer(const char* host, int port, ModbusSayFn say) {
    StopModbusServer();
    Server = new ReadOnlyServer();
    QModbusDataUnitMap map;
    map.insert(QModbusDataUnit::InputRegisters, {QModbusDataUnit::InputRegisters, 0, kModbusInputRegisters});
    map.insert(QModbusDataUnit::DiscreteInputs, {QModbusDataUnit::DiscreteInputs, 0, kModbusDiscreteInputs});
    Server->setMap(map);
    Server->installConnectionObserver(new AnyUnit()); // the server owns it
    QObject::connect(Server, &QModbusTcpServer::modbusClientDisconnected, Server, [](QTcpSocket*) {
        if (Clients > 0) --Clients;
    });
    const char* shown = host[0] != '\0' ? host : "0.0.0.0";
    Server->setConnectionParameter(QModbusDevice::NetworkAddressParameter, QString::fromUtf8(shown));
    Server->setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    if (!Server->connectDevice()) {
        const QByteArray why = Server->errorString().toUtf8();
        SayF(say, "cannot serve Modbus on %s:%d: %s", shown, port, why.constData());
        delete Server;
        Server = nullptr;
        return -1;
    }
    Clients = 0;
    return 0;
}

void StopModbusServer() {
    if (Server == nullptr) return;
    Server->disconnectDevice();
    delete Server;
    Server = nullptr;
    Clients = 0;
}

int ModbusIsServing() {
    return Server != nullptr;
}

int ModbusClientCount() {
    return Clients;
}

void ModbusTakeFrame(const MeasuredFrame& frame) {
    ++Counter;
    LastFrameS = Timer();
    if (Server == nullptr) return;
    const uint16_t words[] = {frame.gfWord,    frame.gfRawWord, frame.ppWord,   frame.norm,
                              frame.intensity, frame.chRef,     frame.chDir,    frame.chDif,
                              frame.temp,      frame.vectorNo,  frame.trigState};
    QModbusDataUnit unit(QModbusDataUnit::InputRegisters, kRegCounter,
                         static_cast<quint16>(kRegFirstValue + sizeof words / sizeof words[0]));
    unit.setValue(kRegCounter, Counter);
    for (size_t i = 0; i < sizeof words / sizeof words[0]; ++i)
        unit.setValue(static_cast<qsizetype>(kRegFirstValue + static_cast<int>(i)), words[i]);
    Server->setData(unit);
    const double values[] = {frame.gf,
                             frame.gfRaw,
                             frame.pp,
                             static_cast<double>(frame.norm),
                             static_cast<double>(frame.intensity),
                             static_cast<double>(frame.chRef),
                             static_cast<double>(frame.chDir),
                             static_cast<double>(frame.chDif),
                             static_cast<double>(frame.temp)};
    for (int i = 0; i < static_cast<int>(sizeof values / sizeof values[0]); ++i)
        SetFloat(i, values[i]);
}

void SetModbusAlarm(int open) {
    AlarmOpen = open;
}

void SetModbusRunning(int running) {
    Running = running;
}
