// SPDX-License-Identifier: GPL-3.0-or-later
// GO with the plant link, against korvex-sim over TCP loopback and a pseudo-terminal,
// in the same run: GO alone, GO publishing every frame (QoS 1, a mosquitto broker on
// a loopback port of its own), GO serving Modbus to ten clients that read registers
// 0-13 at 100 Hz each (pymodbus, in a process of their own). The three alternate in
// rounds; the figures are medians of the ratios to GO alone, with their min and max,
// and the CPU per frame each adds (this process's processor time).
// Then the delay from the program taking a frame (its first frame consumer, before the
// publisher and the server) to the frame's MQTT message at a subscriber (a plain MQTT
// 3.1.1 client on a socket in this process) and to its registers at a Modbus client
// (QModbusTcpClient in this process, reading register 0 back to back).
//
//   bench_plant_link [--rounds R] [--seconds S]   R rounds of S seconds a run (default 5 and 5)
#include <QModbusTcpClient>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "bench_util.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "live/dataframe.h"
#include "plant/modbus.h"
#include "plant/mqtt.h"
#include "shell/connectpanel.h"
#include "shell/navigation.h"
#include "shell/plantlink.h"
#include "shell/startup.h"
#include "sim_process.h"
#include "ui/childpanels.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr int kBenchComPort = 3;
constexpr int kModbusClients = 10;
constexpr double kClientHz = 100.0;
constexpr double kDelaySeconds = 5.0; // GO for the delays
constexpr double kStartS = 10.0;

std::string gSim, gBin, gClientScript;
int gBrokerPort = 0, gModbusPort = 0;
QProcess* gBroker = nullptr;

bool StartSensor(bool pty, sim::SimProcess* p, const std::string& trace) {
    std::vector<std::string> args =
        pty ? std::vector<std::string>{"--pty"} : std::vector<std::string>{"--tcp", "0"};
    args.insert(args.end(), {"--trace", trace});
    return sim::StartSimProcess(gSim, args, p) == 0;
}

int FreePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

void Wait(double s) {
    const double end = Timer() + s;
    while (Timer() < end)
        ProcessSystemEvents();
}

enum Mode { kAlone, kPublishing, kServing };
const char* kModeNames[] = {"GO alone", "GO publishing (QoS 1)", "GO serving 10 Modbus clients at 100 Hz"};

struct Run {
    bool ok = false;
    double rate = 0.0;     // frames per second
    double cpuPerMs = 0.0; // ms of CPU per frame
    long clientReads = 0;  // Modbus reads the clients made
};

void SwitchOn(Mode mode) {
    if (mode == kPublishing) {
        SetCtrlVal(hPLANTP, PLANTP_BROKER, ("127.0.0.1:" + std::to_string(gBrokerPort)).c_str());
        SetCtrlVal(hPLANTP, PLANTP_TOPIC, "bench/korvex");
        SetCtrlVal(hPLANTP, PLANTP_QOS, 1);
        UiTest_UserSetValue(hPLANTP, PLANTP_PUBLISH, 1);
        const double end = Timer() + kStartS;
        while (!MqttIsConnected() && Timer() < end)
            ProcessSystemEvents();
    }
    if (mode == kServing) {
        SetCtrlVal(hPLANTP, PLANTP_MODBUSPORT, gModbusPort);
        UiTest_UserSetValue(hPLANTP, PLANTP_MODBUS, 1);
    }
}

void SwitchOff() {
    UiTest_UserSetValue(hPLANTP, PLANTP_PUBLISH, 0);
    UiTest_UserSetValue(hPLANTP, PLANTP_MODBUS, 0);
}

Run Go(bool pty, Mode mode, double seconds) {
    Run r;
    sim::SimProcess sensor;
    const std::string trace = bench::TempTracePath();
    if (!StartSensor(pty, &sensor, trace)) return r;
    if (bench::ConnectLinkAsOperator(pty, sensor.firstLine.c_str(), sensor.tcpPort, kBenchComPort)) {
        SwitchOn(mode);
        QProcess clients;
        if (mode == kServing) {
            clients.start("/usr/bin/python3", {QString::fromStdString(gClientScript), "load",
                                               QString::number(gModbusPort), QString::number(kModbusClients),
                                               QString::number(kClientHz), QString::number(seconds + 2.0)});
            Wait(1.0); // the clients are connected and reading
        }
        const long frames0 = bench::DataAnswers(trace);
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [] { RunFlag = 0; });
        stop.start(static_cast<int>(seconds * 1000));
        const double cpu0 = bench::CpuSeconds();
        const double t0 = Timer();
        UiTest_Commit(hMAINP, MAINP_GO);
        const double wall = Timer() - t0;
        const double cpu = bench::CpuSeconds() - cpu0;
        const long frames = bench::DataAnswers(trace) - frames0;
        if (mode == kServing) {
            while (clients.state() != QProcess::NotRunning)
                ProcessSystemEvents();
            const QStringList w = QString(clients.readAllStandardOutput()).trimmed().split(' ');
            if (w.size() == 3) r.clientReads = w[1].toLong();
        }
        SwitchOff();
        r.rate = frames / wall;
        r.cpuPerMs = frames > 0 ? cpu / frames * 1000.0 : 0.0;
        r.ok = frames > 0;
        bench::CloseSensorLink(pty, kBenchComPort);
    }
    sim::StopSimProcess(&sensor);
    unlink(trace.c_str());
    return r;
}

void Rounds(bool pty, int rounds, double seconds) {
    std::printf("%s, %d rounds of %.0f s:\n", pty ? "pseudo-terminal" : "TCP loopback", rounds, seconds);
    std::vector<double> rate[3], cpu[3], ratio[3], added[3], reads;
    for (int i = 0; i < rounds; ++i) {
        Run runs[3];
        for (int m = 0; m < 3; ++m)
            runs[m] = Go(pty, static_cast<Mode>(m), seconds);
        if (!runs[0].ok || !runs[1].ok || !runs[2].ok) {
            std::printf("  a run failed\n");
            continue;
        }
        for (int m = 0; m < 3; ++m) {
            rate[m].push_back(runs[m].rate);
            cpu[m].push_back(runs[m].cpuPerMs);
            ratio[m].push_back(runs[m].rate / runs[0].rate);
            added[m].push_back(runs[m].cpuPerMs - runs[0].cpuPerMs);
        }
        reads.push_back(static_cast<double>(runs[2].clientReads) / (seconds + 2.0));
    }
    for (int m = 0; m < 3; ++m) {
        std::printf(" %s\n", kModeNames[m]);
        bench::PrintSpread("frames per second", rate[m], "");
        bench::PrintSpread("CPU per frame", cpu[m], " ms");
        if (m > 0) {
            bench::PrintSpread("rate against GO alone", ratio[m], "");
            bench::PrintSpread("CPU per frame added", added[m], " ms");
        }
    }
    bench::PrintSpread("Modbus reads per second by the ten clients", reads, "");
}

// --- the delays -------------------------------------------------------------------

std::vector<double> gTakenAt; // Timer() when the program took frame n (its frame counter)

void NoteFrame(const MeasuredFrame&) {
    gTakenAt.push_back(Timer());
}

// MQTT 3.1.1 as small as a subscriber can be: CONNECT, SUBSCRIBE at QoS 0, PUBLISH read.
struct MqttSubscriber {
    QTcpSocket socket;
    QByteArray in;
    std::vector<double> arrivals; // Timer() of each message on the data topic
    static QByteArray Str(const QByteArray& s) {
        QByteArray b;
        b.append(static_cast<char>(s.size() >> 8)).append(static_cast<char>(s.size() & 0xFF)).append(s);
        return b;
    }
    static QByteArray Packet(uint8_t type, const QByteArray& body) {
        QByteArray p(1, static_cast<char>(type));
        int n = body.size();
        do {
            uint8_t d = n % 128;
            n /= 128;
            if (n > 0) d |= 0x80;
            p.append(static_cast<char>(d));
        } while (n > 0);
        return p + body;
    }
    bool Start(int port, const QByteArray& topic) {
        socket.connectToHost("127.0.0.1", static_cast<quint16>(port));
        if (!socket.waitForConnected(3000)) return false;
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QByteArray connect = Str("MQTT");
        connect.append('\x04').append('\x02').append('\x00').append('\x3C').append(Str("bench-delay"));
        socket.write(Packet(0x10, connect));
        QByteArray sub("\x00\x01", 2);
        sub.append(Str(topic)).append('\x00');
        socket.write(Packet(0x82, sub));
        socket.flush();
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { Read(); });
        return true;
    }
    void Read() {
        in += socket.readAll();
        for (;;) {
            if (in.size() < 2) return;
            int len = 0, mul = 1, k = 1;
            for (; k < in.size(); ++k) {
                len += (static_cast<uint8_t>(in[k]) & 0x7F) * mul;
                mul *= 128;
                if ((static_cast<uint8_t>(in[k]) & 0x80) == 0) break;
            }
            if (k >= in.size() || in.size() < k + 1 + len) return;
            if ((static_cast<uint8_t>(in[0]) >> 4) == 3) arrivals.push_back(Timer());
            in.remove(0, k + 1 + len);
        }
    }
};

void PrintDelays(const char* what, const std::vector<double>& ms) {
    bench::PrintSpread(what, ms, " ms");
}

void Delays(bool pty) {
    std::printf("%s, delays over %.0f s of GO (publishing and serving at once):\n",
                pty ? "pseudo-terminal" : "TCP", kDelaySeconds);
    sim::SimProcess sensor;
    const std::string trace = bench::TempTracePath();
    if (!StartSensor(pty, &sensor, trace) ||
        !bench::ConnectLinkAsOperator(pty, sensor.firstLine.c_str(), sensor.tcpPort, kBenchComPort)) {
        std::printf("  no sensor\n");
        return;
    }
    gTakenAt.clear();
    gModbusPort = FreePort();
    AddFrameConsumer(NoteFrame); // first: before the publisher and the server
    SwitchOn(kPublishing);
    SwitchOn(kServing);
    MqttSubscriber sub;
    if (!sub.Start(gBrokerPort, "bench/korvex/data")) std::printf("  no subscriber\n");
    Wait(0.3);
    QModbusTcpClient client;
    client.setConnectionParameter(QModbusDevice::NetworkAddressParameter, "127.0.0.1");
    client.setConnectionParameter(QModbusDevice::NetworkPortParameter, gModbusPort);
    client.setTimeout(1000);
    client.connectDevice();
    const double connectEnd = Timer() + kStartS;
    while (client.state() != QModbusDevice::ConnectedState && Timer() < connectEnd)
        ProcessSystemEvents();
    if (client.state() != QModbusDevice::ConnectedState) std::printf("  no Modbus client\n");
    // register 0 back to back: the first read that shows a new counter value is the frame's arrival
    std::vector<double> modbusMs;
    int counter0 = -1;
    size_t frames0 = 0;
    bool running = true;
    std::function<void()> ask = [&] {
        if (!running) return;
        QModbusReply* reply =
            client.sendReadRequest(QModbusDataUnit(QModbusDataUnit::InputRegisters, 0, 1), 1);
        if (reply == nullptr) return;
        QObject::connect(reply, &QModbusReply::finished, [&, reply] {
            reply->deleteLater();
            if (!running) return;
            if (reply->error() == QModbusDevice::NoError) {
                // the frame a new value shows is the last one taken: the registers are written
                // in the same hand-over, right after NoteFrame
                const int c = reply->result().value(0);
                if (counter0 >= 0 && c != counter0 && !gTakenAt.empty() && gTakenAt.size() > frames0)
                    modbusMs.push_back((Timer() - gTakenAt.back()) * 1000.0);
                if (c != counter0) frames0 = gTakenAt.size();
                counter0 = c;
            }
            ask();
        });
    };
    ask();
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [] { RunFlag = 0; });
    stop.start(static_cast<int>(kDelaySeconds * 1000));
    const size_t arrivals0 = sub.arrivals.size();
    const size_t taken0 = gTakenAt.size();
    UiTest_Commit(hMAINP, MAINP_GO);
    running = false;
    Wait(1.0);
    std::vector<double> mqttMs;
    for (size_t i = arrivals0; i < sub.arrivals.size() && taken0 + (i - arrivals0) < gTakenAt.size(); ++i)
        mqttMs.push_back((sub.arrivals[i] - gTakenAt[taken0 + (i - arrivals0)]) * 1000.0);
    PrintDelays("frame taken -> its MQTT message at a subscriber", mqttMs);
    PrintDelays("frame taken -> its registers at a Modbus client", modbusMs);
    RemoveFrameConsumer(NoteFrame);
    client.disconnectDevice();
    Wait(0.3); // a reply on its way finds this run still here
    SwitchOff();
    bench::CloseSensorLink(pty, kBenchComPort);
    sim::StopSimProcess(&sensor);
    unlink(trace.c_str());
}

} // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    int rounds = 5;
    double seconds = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    }
    gSim = sim::SimProgramPath(argv[0]);
    gClientScript = std::string(KORVEX_SOURCE_DIR) + "/tests/plant/modbus_client.py";
    if (!bench::LoadProgramPanels(argc, argv)) return 1;
    PlacePanels();
    ShowChildPanel(CHILD_PARAP, CHILD_NO_RESTORE);
    DisplayPanel(hDATAP);
    DisplayPanel(hMAINP);
    const std::string dir = bench::TempTracePath() + ".plant";
    mkdir(dir.c_str(), 0777);
    chmod(dir.c_str(), 0777); // mosquitto started as root becomes the user mosquitto
    std::snprintf(PlantSettingsPath, sizeof PlantSettingsPath, "%s/PlantLink.cfg", dir.c_str());
    gBrokerPort = FreePort();
    gModbusPort = FreePort();
    const std::string conf = dir + "/mosquitto.conf";
    FILE* f = std::fopen(conf.c_str(), "w");
    std::fprintf(f, "listener %d 127.0.0.1\nallow_anonymous true\n", gBrokerPort);
    std::fclose(f);
    gBroker = new QProcess;
    gBroker->start("/usr/sbin/mosquitto", {"-c", QString::fromStdString(conf)});
    gBroker->waitForStarted(3000);
    Wait(0.5);
    Rounds(false, rounds, seconds);
    Rounds(true, rounds, seconds);
    Delays(false);
    Delays(true);
    gBroker->terminate();
    gBroker->waitForFinished(3000);
    delete gBroker;
    return 0;
}
