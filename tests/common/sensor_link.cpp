// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensor_link.h"

#include <cstdio>

#include "app_fixture.h"
#include "link/com232.h"
#include "sim_sensor.h"
#include "ui/rs232.h"
#include "ui/tcp.h"

namespace {
sim::SimSensor* gSensor = nullptr;
constexpr double kSettleS = 0.05; // lets the sensor take the connection
} // namespace

bool ConnectLinkTo(sim::SimSensor& sensor) {
    LinkKind = kLinkKindTcp;
    std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
    TcpPort = sensor.TcpPort();
    ConnectTcp();
    PumpEvents(kSettleS);
    return TcpConnected == 1;
}

bool ConnectSerialLinkTo(sim::SimSensor& sensor, int comPort, uint16_t baudCode) {
    const char* pty = sensor.OpenPty();
    if (pty == nullptr) return false;
    LinkKind = kLinkKindRs232;
    ComPort = comPort;
    BaudCode = baudCode;
    SetComPortDevice(comPort, pty);
    OpenSerialPort();
    return OpenResult == 0;
}

void CloseTestLink(int comPort) {
    if (TcpConnected == 1) DisconnectFromTCPServer(TcpHandle);
    TcpConnected = 0;
    CloseCom(comPort);
    SetComPortDevice(comPort, nullptr);
}

sim::SimSensor* ConnectedSensor() {
    if (!EnsurePanelsLoaded()) return nullptr;
    if (!gSensor) {
        gSensor = new sim::SimSensor();
        if (gSensor->ListenTcp(0) < 0) return nullptr;
    }
    if (TcpConnected != 1 || !gSensor->HasClient()) {
        if (!ConnectLinkTo(*gSensor)) return nullptr;
    }
    return gSensor;
}

void ResetSensorFaults(sim::SimSensor* sensor) {
    sim::SimOptions& o = sensor->Options();
    o.silent = false;
    o.answerFirst = -1;
    o.dropCommand = -1;
    o.wrongEchoWord = 0;
    o.delayMs = 0;
    sensor->Model().ResetMemory();
    sensor->ClearTrace();
}
