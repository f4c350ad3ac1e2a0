// SPDX-License-Identifier: GPL-3.0-or-later
// The plant link of the program against a real broker and real Modbus clients:
// what GO shows is what reaches the plant, and neither a broker away nor a client
// holds GO or the window up.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app_fixture.h"
#include "link/com232.h"
#include "link/frame.h"
#include "link/linkstate.h"
#include "live/dataframe.h"
#include "monrec/dataformats.h"
#include "monrec/quality.h"
#include "plant/modbus.h"
#include "plant/mqtt.h"
#include "plant_fixture.h"
#include "sensor_fixture.h"
#include "shell/eventlog.h"
#include "shell/plantlink.h"
#include "sim_sensor.h"
#include "trace_frames.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr int kWatchMs = 2;
const char kTopic[] = "plant/test/korvex";

// The JSON line of a frame the sensor sent, its time left out.
std::string ExpectedJson(const TraceFrame& bytes) {
    uint16_t words[kFrameWordCount];
    for (int i = 0; i < kFrameWordCount; ++i)
        words[i] = GetFrameWord(bytes.data(), i);
    MeasuredFrame m{};
    DecodeAnswerWords(words, &m);
    char line[kDataLineBytes];
    const int n = FormatIsoDataLine(line, sizeof line, kFormatJsonl, "T", m);
    return std::string(line, static_cast<size_t>(n > 0 ? n - 1 : 0));
}

// A message's payload with its time left out; "" when it is not a frame.
std::string WithoutTime(const std::string& message) {
    const size_t open = message.find("{\"TIME\":\"");
    if (open == std::string::npos) return "";
    const size_t close = message.find('"', open + 9);
    if (close == std::string::npos) return "";
    return "{\"TIME\":\"T" + message.substr(close);
}

std::string Text(int panel, int ctrl) {
    char text[512] = "";
    GetCtrlVal(panel, ctrl, text);
    return text;
}

// The event log's last lines, one a line.
std::string Events() {
    std::string all;
    for (int i = 0; i < LastEventCount(); ++i)
        all += std::string(LastEvent(i)) + "\n";
    return all;
}

class PlantLink : public SensorTest {
  protected:
    void SetUp() override {
        SensorTest::SetUp();
        std::snprintf(PlantSettingsPath, sizeof PlantSettingsPath, "%s", Path("PlantLink.cfg").c_str());
        SetCtrlVal(hPLANTP, PLANTP_PUBLISH, 0);
        SetCtrlVal(hPLANTP, PLANTP_MODBUS, 0);
        SetCtrlVal(hPLANTP, PLANTP_TOPIC, kTopic);
        SetCtrlVal(hPLANTP, PLANTP_QOS, 1);
        SetCtrlVal(hPLANTP, PLANTP_USER, "");
        SetCtrlVal(hPLANTP, PLANTP_PASSWORDFILE, "");
        SetCtrlVal(hPLANTP, PLANTP_CAFILE, "");
        SetCtrlVal(hPLANTP, PLANTP_CLIENTID, "");
    }
    void TearDown() override {
        StopPlantLink();
        PlantSettingsPath[0] = '\0';
        SensorTest::TearDown();
    }
    void Publish(const QString& broker) {
        SetCtrlVal(hPLANTP, PLANTP_BROKER, broker.toUtf8().constData());
        UiTest_UserSetValue(hPLANTP, PLANTP_PUBLISH, 1);
    }
    void Serve(int port) {
        SetCtrlVal(hPLANTP, PLANTP_MODBUSPORT, port);
        UiTest_UserSetValue(hPLANTP, PLANTP_MODBUS, 1);
    }
    // GO until stop() holds; during() runs every few ms in GO's own waits.
    void RunGo(
        const std::function<bool()>& stop, const std::function<void()>& during = [] {}) {
        QTimer t;
        const double deadline = Timer() + 120.0;
        QObject::connect(&t, &QTimer::timeout, [&] {
            during();
            if (stop() || Timer() > deadline) {
                t.stop();
                UiTest_Commit(hMAINP, MAINP_STOP);
            }
        });
        t.start(kWatchMs);
        UiTest_Commit(hMAINP, MAINP_GO);
    }
};

// Frame for frame over either link, across a broker that is restarted in the
// middle of GO: at QoS 1 with a subscriber whose session lives on, none is missing.
TEST_F(PlantLink, PublishesEveryFrameShownAcrossABrokerRestart) {
    ASSERT_FALSE(Program("mosquitto").empty()) << "no mosquitto: tools/install-deps.sh installs it";
    for (bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "pseudo-terminal" : "TCP");
        QTemporaryDir brokerDir;
        Broker broker(brokerDir.path().toStdString());
        ASSERT_TRUE(broker.Start());
        const std::string id = serial ? "plant-test-serial" : "plant-test-tcp";
        Subscriber sub(broker, std::string(kTopic) + "/#", id.c_str());
        ASSERT_TRUE(sub.Subscribed());
        ASSERT_TRUE(WaitEvents([&] { return broker.Stored(); }));
        sim::SimOptions options;
        options.target.noise = 100; // every frame differs from the last
        if (serial)
            StartSerialSensor(options);
        else
            StartSensor(options);
        Publish(broker.Address());
        ASSERT_TRUE(PumpEventsUntil([] { return MqttIsConnected() != 0; }));
        sensor_->ClearTrace();
        bool restarted = false;
        RunGo([&] { return sensor_->FramesSent() >= 120; },
              [&] {
                  if (!restarted && sensor_->FramesSent() >= 30) {
                      restarted = true;
                      broker.Shutdown();
                      ASSERT_TRUE(broker.Start());
                  }
              });
        ASSERT_TRUE(PumpEventsUntil([] { return MqttIsConnected() && MqttQueued() == 0; }, 60.0));
        const std::vector<TraceFrame> sent = SensorFrames(*sensor_, 0, kCmdReadData);
        ASSERT_GE(sent.size(), 120u);
        const std::string dataTopic = std::string(kTopic) + "/data ";
        ASSERT_TRUE(WaitEvents([&] {
            std::set<std::string> unique;
            for (const std::string& m : sub.Messages(dataTopic))
                unique.insert(m);
            return unique.size() >= sent.size();
        }));
        // a QoS 1 message may come twice around the restart: the first of each counts
        std::vector<std::string> got;
        std::set<std::string> seen;
        for (const std::string& m : sub.Messages(dataTopic))
            if (seen.insert(m).second) got.push_back(WithoutTime(m));
        ASSERT_EQ(got.size(), sent.size()) << "none missing, none foreign";
        for (size_t i = 0; i < sent.size(); ++i)
            ASSERT_EQ(got[i], ExpectedJson(sent[i])) << "frame " << i;
        EXPECT_FALSE(sub.Messages(std::string(kTopic) + "/status online").empty());
        EXPECT_FALSE(sub.Messages(std::string(kTopic) + "/identity " + IdentText).empty()) << sub.Read();
        const std::string log = Events();
        EXPECT_NE(log.find("MQTT: connected to the broker " + broker.Address().toStdString()),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("MQTT: lost the broker"), std::string::npos) << log;
        EXPECT_NE(log.find("MQTT: the broker " + broker.Address().toStdString() + " is back after"),
                  std::string::npos)
            << log;
        UiTest_UserSetValue(hPLANTP, PLANTP_PUBLISH, 0);
        EXPECT_FALSE(MqttIsOpen());
        ASSERT_TRUE(
            WaitEvents([&] { return !sub.Messages(std::string(kTopic) + "/status offline").empty(); }));
        CloseLink();
    }
}

// A broker host that never answers the TCP connect: GO keeps its pace and the
// window its events; the operator is told that the broker does not answer.
TEST_F(PlantLink, BrokerHostThatNeverAnswersHoldsNothingUp) {
    SilentHost silent;
    ASSERT_GT(silent.Port(), 0);
    StartSensor(sim::SimOptions());
    Publish(QString("127.0.0.1:%1").arg(silent.Port()));
    ASSERT_TRUE(MqttIsOpen());
    double longestGap = 0.0, lastTick = Timer();
    int frames = 0;
    const int start = sensor_->FramesSent();
    const std::string silence = "MQTT: no answer from the broker 127.0.0.1:" + std::to_string(silent.Port());
    RunGo(
        [&] {
            return Timer() - lastTick > 1.0 || (sensor_->FramesSent() - start >= 400 &&
                                                Text(hMAINP, MAINP_STATUSLINE).find(silence) == 0);
        },
        [&] {
            longestGap = std::max(longestGap, Timer() - lastTick);
            lastTick = Timer();
            frames = sensor_->FramesSent() - start;
        });
    EXPECT_GE(frames, 400) << Events();
    EXPECT_LT(longestGap, 0.25) << "the window's events waited";
    EXPECT_FALSE(MqttIsConnected());
    EXPECT_GE(MqttQueued(), frames) << "the frames wait for the broker";
    const std::string log = Events();
    EXPECT_NE(log.find(silence), std::string::npos) << log;
    EXPECT_NE(Text(hPLANTP, PLANTP_STATE).find("MQTT not connected"), std::string::npos);
}

// The settings file holds the password file's path, never the password; a password
// file others may read is refused and publishing stays off, said in a popup.
TEST_F(PlantLink, SettingsKeepThePathNotThePasswordAndOpenFilesAreRefused) {
    const std::string passwords = Path("broker.pw");
    std::FILE* f = std::fopen(passwords.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("s3cret-word\n", f);
    std::fclose(f);
    SetCtrlVal(hPLANTP, PLANTP_USER, "line1");
    SetCtrlVal(hPLANTP, PLANTP_PASSWORDFILE, passwords.c_str());
    const struct {
        mode_t mode;
        bool on;
    } cases[] = {{0644, false}, {0600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ::chmod(passwords.c_str(), c.mode);
        UiTest_ClearPopups();
        Publish("127.0.0.1:1");
        int on = -1;
        GetCtrlVal(hPLANTP, PLANTP_PUBLISH, &on);
        EXPECT_EQ(on, c.on ? 1 : 0);
        EXPECT_EQ(MqttIsOpen(), c.on ? 1 : 0);
        if (!c.on) {
            ASSERT_EQ(UiTest_Popups().size(), 1u);
            EXPECT_NE(UiTest_Popups()[0].text.find("is open to others than its owner (mode 0644)"),
                      std::string::npos)
                << UiTest_Popups()[0].text;
            UiTest_ClearPopups();
        }
        const std::string file = ReadFileBytes(PlantSettingsPath);
        EXPECT_NE(file.find("PASSWORD_FILE " + passwords + "\r\n"), std::string::npos) << file;
        EXPECT_NE(file.find(std::string("PUBLISH ") + (c.on ? "1" : "0") + "\r\n"), std::string::npos)
            << file;
        EXPECT_EQ(file.find("s3cret"), std::string::npos) << file;
    }
    // what was on at the end is on again at the next start
    StopPlantLink();
    SetCtrlVal(hPLANTP, PLANTP_PUBLISH, 0);
    SetCtrlVal(hPLANTP, PLANTP_USER, "");
    LoadPlantLink();
    EXPECT_EQ(Text(hPLANTP, PLANTP_USER), "line1");
    EXPECT_TRUE(MqttIsOpen());
}

// --- the Modbus server, read by clients of others --------------------------------

const char* kMbpoll = "mbpoll";

std::string ClientScript() {
    return std::string(KORVEX_SOURCE_DIR) + "/tests/plant/modbus_client.py";
}

// A client process that runs beside GO; its output once it has ended.
struct Client {
    QProcess p;
    int sentBefore = -1; // frames the sensor had sent when it started, and when it ended
    int sentAfter = -1;
    std::string out;
    void Start(const std::string& program, const QStringList& args, int sent) {
        sentBefore = sent;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromStdString(program), args);
    }
    void StartPython(const QStringList& args, int sent) {
        Start("/usr/bin/python3", QStringList{QString::fromStdString(ClientScript())} + args, sent);
    }
    bool Started() const { return sentBefore >= 0; }
    // true once it has ended (and its output is read)
    bool Done(int sent) {
        if (!Started()) return false;
        if (sentAfter >= 0) return true;
        if (p.state() != QProcess::NotRunning) return false;
        sentAfter = sent;
        out = p.readAll().toStdString();
        return true;
    }
    ~Client() { StopProcess(p, SIGKILL); }
};

// The numbers after a word at the start of a line of the output ("IR 1 2 3").
std::vector<double> Numbers(const std::string& out, const std::string& word) {
    std::vector<double> v;
    for (const std::string& line : Lines(out))
        if (line.rfind(word + " ", 0) == 0) {
            for (const QString& n :
                 QString::fromStdString(line.substr(word.size() + 1)).split(' ', Qt::SkipEmptyParts))
                v.push_back(n.toDouble());
        }
    return v;
}

// mbpoll's "[3]: 	523" lines, in address order.
std::vector<double> MbpollValues(const std::string& out) {
    std::vector<double> v;
    const QRegularExpression re("^\\[(\\d+)\\]:\\s+(-?[0-9.]+)", QRegularExpression::MultilineOption);
    auto it = re.globalMatch(QString::fromStdString(out));
    while (it.hasNext())
        v.push_back(it.next().captured(2).toDouble());
    return v;
}

MeasuredFrame Decoded(const TraceFrame& bytes) {
    uint16_t words[kFrameWordCount];
    for (int i = 0; i < kFrameWordCount; ++i)
        words[i] = GetFrameWord(bytes.data(), i);
    MeasuredFrame m{};
    DecodeAnswerWords(words, &m);
    return m;
}

// The registers 3 to 13 of a frame, and its floats, as a client reads them.
std::vector<double> Words(const MeasuredFrame& m) {
    return {double(m.gfWord),    double(m.gfRawWord), double(m.ppWord),   double(m.norm),
            double(m.intensity), double(m.chRef),     double(m.chDir),    double(m.chDif),
            double(m.temp),      double(m.vectorNo),  double(m.trigState)};
}
std::vector<double> Floats(const MeasuredFrame& m) {
    return {m.gf,
            m.gfRaw,
            m.pp,
            double(m.norm),
            double(m.intensity),
            double(m.chRef),
            double(m.chDir),
            double(m.chDif),
            double(m.temp)};
}

// The index of the sent frame whose values these are, -1 none.
int FrameOf(const std::vector<TraceFrame>& sent, const std::vector<double>& values,
            std::vector<double> (*of)(const MeasuredFrame&)) {
    for (int k = static_cast<int>(sent.size()) - 1; k >= 0; --k) {
        const std::vector<double> v = of(Decoded(sent[static_cast<size_t>(k)]));
        bool same = v.size() == values.size();
        for (size_t i = 0; same && i < v.size(); ++i)
            same = std::abs(v[i] - values[i]) < 0.05;
        if (same) return k;
    }
    return -1;
}

class ModbusServer : public PlantLink {
  protected:
    void SetUp() override {
        PlantLink::SetUp();
        ASSERT_FALSE(Program(kMbpoll).empty()) << "no mbpoll: tools/install-deps.sh installs it";
        port_ = FreePort();
        Serve(port_);
        ASSERT_TRUE(ModbusIsServing());
    }
    // mbpoll's options, the host, and the values it writes
    QStringList Mbpoll(const QStringList& what, const QStringList& values = {}) const {
        return QStringList{"-m", "tcp", "-0", "-1", "-p", QString::number(port_)} + what +
               QStringList{"127.0.0.1"} + values;
    }
    int port_ = 0;
};

// While GO runs, what mbpoll and pymodbus read is the frame the sensor sent last,
// or the one before it when a frame was on its way: over TCP and a pseudo-terminal.
TEST_F(ModbusServer, RegistersReadDuringGoAreTheFrameSentLast) {
    for (bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "pseudo-terminal" : "TCP");
        sim::SimOptions options;
        options.target.noise = 100;
        if (serial)
            StartSerialSensor(options);
        else
            StartSensor(options);
        NoteLinkConnected(IdentText); // as the program's connect does
        sensor_->ClearTrace();
        Client mbpoll, pymodbus;
        RunGo([&] { return mbpoll.Done(sensor_->FramesSent()) && pymodbus.Done(sensor_->FramesSent()); },
              [&] {
                  if (!mbpoll.Started() && sensor_->FramesSent() >= 20) {
                      mbpoll.Start(Program(kMbpoll), Mbpoll({"-a", "1", "-t", "3", "-r", "0", "-c", "14"}),
                                   sensor_->FramesSent());
                      pymodbus.StartPython({"read", QString::number(port_), "1"}, sensor_->FramesSent());
                  }
              });
        const std::vector<TraceFrame> sent = SensorFrames(*sensor_, 0, kCmdReadData);
        const std::vector<double> regs = MbpollValues(mbpoll.out);
        ASSERT_EQ(regs.size(), 14u) << mbpoll.out;
        EXPECT_EQ(regs[1], 1) << "link connected";
        EXPECT_LT(regs[2], 1000) << "age in ms";
        const int k = FrameOf(sent, std::vector<double>(regs.begin() + 3, regs.end()), Words);
        ASSERT_GE(k, 0) << mbpoll.out;
        EXPECT_GE(k + 1, mbpoll.sentBefore - 1);
        EXPECT_LE(k + 1, mbpoll.sentAfter);
        const std::vector<double> ir = Numbers(pymodbus.out, "IR");
        const std::vector<double> floats = Numbers(pymodbus.out, "F");
        ASSERT_EQ(ir.size(), 14u) << pymodbus.out;
        ASSERT_EQ(floats.size(), 9u) << pymodbus.out;
        const int j = FrameOf(sent, std::vector<double>(ir.begin() + 3, ir.end()), Words);
        const int jf = FrameOf(sent, floats, Floats);
        ASSERT_GE(j, 0) << pymodbus.out;
        ASSERT_GE(jf, j) << "the floats of that frame or a later one" << pymodbus.out;
        EXPECT_GE(j + 1, pymodbus.sentBefore - 1);
        EXPECT_LE(jf + 1, pymodbus.sentAfter);
        EXPECT_EQ(Numbers(pymodbus.out, "DI"), (std::vector<double>{1, 1, 1, 0})) << pymodbus.out;
        CloseLink();
    }
}

// The heartbeat counts; every unit id is answered; a write of any kind is refused
// with exception 1 (illegal function); after GO the acquisition input goes to 0
// and, a second later, the values are no longer fresh.
TEST_F(ModbusServer, HeartbeatCountsAnyUnitAnswersWritesAreRefused) {
    StartSensor(sim::SimOptions());
    NoteLinkConnected(IdentText);
    Client heartbeat, write, mbpollWrite;
    Client units[3];
    const int unitIds[] = {0, 17, 255};
    RunGo(
        [&] {
            bool all = heartbeat.Done(0) && write.Done(0) && mbpollWrite.Done(0);
            for (Client& u : units)
                all = u.Done(0) && all;
            return all;
        },
        [&] {
            if (heartbeat.Started() || sensor_->FramesSent() < 10) return;
            heartbeat.StartPython({"heartbeat", QString::number(port_)}, 0);
            write.StartPython({"write", QString::number(port_)}, 0);
            mbpollWrite.Start(Program(kMbpoll), Mbpoll({"-a", "1", "-t", "4", "-r", "0"}, {"5"}), 0);
            for (int i = 0; i < 3; ++i)
                units[i].StartPython({"read", QString::number(port_), QString::number(unitIds[i])}, 0);
        });
    const std::vector<double> hb = Numbers(heartbeat.out, "HB");
    ASSERT_EQ(hb.size(), 2u) << heartbeat.out;
    EXPECT_GE(static_cast<int>(hb[1] - hb[0] + 65536) % 65536, 10) << "about 30 frames in 0.3 s";
    EXPECT_EQ(Numbers(write.out, "EXC"), (std::vector<double>{1, 1, 1})) << write.out;
    EXPECT_NE(mbpollWrite.out.find("Illegal function"), std::string::npos) << mbpollWrite.out;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Numbers(units[i].out, "IR").size(), 14u) << "unit " << unitIds[i] << ": " << units[i].out;
    PumpEvents(1.1);
    Client after;
    after.StartPython({"read", QString::number(port_), "1"}, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return after.Done(0); }));
    EXPECT_EQ(Numbers(after.out, "DI"), (std::vector<double>{1, 0, 0, 0})) << after.out;
    const std::vector<double> ir = Numbers(after.out, "IR");
    ASSERT_EQ(ir.size(), 14u);
    EXPECT_GE(ir[2], 1000) << "age in ms";
}

// A client that asks and never reads the answers and one that sends garbage harm
// neither GO nor a third client.
TEST_F(ModbusServer, RudeClientsHarmNobody) {
    StartSensor(sim::SimOptions());
    Client rude, reader;
    double longestGap = 0.0, last = Timer();
    int sentAtRude = -1;
    RunGo([&] { return reader.Done(sensor_->FramesSent()) && sensor_->FramesSent() - sentAtRude >= 150; },
          [&] {
              longestGap = std::max(longestGap, Timer() - last);
              last = Timer();
              if (!rude.Started() && sensor_->FramesSent() >= 10) {
                  rude.StartPython({"rude", QString::number(port_), "5"}, sensor_->FramesSent());
                  sentAtRude = sensor_->FramesSent();
              }
              if (rude.Started() && !reader.Started() && rude.p.canReadLine())
                  reader.StartPython({"read", QString::number(port_), "1"}, sensor_->FramesSent());
          });
    EXPECT_EQ(Numbers(reader.out, "IR").size(), 14u) << reader.out;
    EXPECT_LT(longestGap, 0.25);
}

// An alarm of the monitor reaches the plant: retained on PREFIX/alarm while open
// (a subscriber that comes later still gets it), cleared when acknowledged, and
// discrete input 3 is 1 while it is open.
TEST_F(ModbusServer, OpenAlarmIsRetainedOnTheBrokerAndAnInput) {
    ASSERT_FALSE(Program("mosquitto").empty());
    QTemporaryDir brokerDir;
    Broker broker(brokerDir.path().toStdString());
    ASSERT_TRUE(broker.Start());
    LoadPlantLink(); // installs the monitor's reaction, as at start-up
    Publish(broker.Address());
    ASSERT_TRUE(PumpEventsUntil([] { return MqttIsConnected() != 0; }));
    OpenAlarms[0] = MonitorAlarm{};
    OpenAlarms[0].rule = 0;
    OpenAlarms[0].part = 17;
    OpenAlarms[0].gf = 85.2;
    std::snprintf(OpenAlarms[0].time, sizeof OpenAlarms[0].time, "14:02:11");
    OpenAlarms[0].parts = 1;
    OpenAlarmCount = 1;
    MonitorAlarmsChanged();
    PumpEvents(0.2);
    Subscriber late(broker, std::string(kTopic) + "/alarm", "plant-test-late");
    ASSERT_TRUE(late.Subscribed());
    const std::string alarmTopic = std::string(kTopic) + "/alarm ";
    ASSERT_TRUE(WaitEvents([&] { return !late.Messages(alarmTopic).empty(); })) << late.Read();
    const std::string open = late.Messages(alarmTopic)[0];
    EXPECT_NE(open.find("{\"open\":1,\"alarms\":[{\"rule\":\""), std::string::npos) << open;
    EXPECT_NE(open.find("\"part\":17,\"gf\":85.2,\"time\":\"14:02:11\""), std::string::npos) << open;
    Client reader;
    reader.StartPython({"read", QString::number(port_), "1"}, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return reader.Done(0); }));
    const std::vector<double> di = Numbers(reader.out, "DI");
    ASSERT_EQ(di.size(), 4u) << reader.out;
    EXPECT_EQ(di[3], 1) << "an alarm open";
    OpenAlarmCount = 0;
    MonitorAlarmsChanged();
    ASSERT_TRUE(WaitEvents([&] { return late.Messages(std::string(kTopic) + "/alarm").size() >= 2; }))
        << late.Read();
    EXPECT_EQ(late.Messages(std::string(kTopic) + "/alarm").back().find('{'), std::string::npos) << "cleared";
    Client after;
    after.StartPython({"read", QString::number(port_), "1"}, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return after.Done(0); }));
    ASSERT_EQ(Numbers(after.out, "DI").size(), 4u);
    EXPECT_EQ(Numbers(after.out, "DI")[3], 0);
    MonitorAlarmsReaction = nullptr;
}

// Ten clients reading at 100 Hz while GO runs keep GO's rate within 2 % of GO without
// them (the same sensor, runs alternating, the median ratio).
TEST_F(ModbusServer, TenClientsAt100HzKeepGoRate) {
    StartSensor(sim::SimOptions());
    const auto rate = [&](bool clients) {
        Client load;
        if (clients) {
            load.StartPython({"load", QString::number(port_), "10", "100", "4"}, 0);
            PumpEvents(0.8); // connected and reading
        }
        const int start = sensor_->FramesSent();
        const double t0 = Timer();
        RunGo([&] { return Timer() - t0 >= 2.5; });
        const double r = (sensor_->FramesSent() - start) / (Timer() - t0);
        if (clients) {
            EXPECT_TRUE(PumpEventsUntil([&] { return load.Done(0); }));
            const std::vector<double> n = Numbers(load.out, "LOAD");
            EXPECT_EQ(n.size(), 2u) << load.out;
            if (n.size() == 2) {
                EXPECT_GT(n[0], 10 * 100 * 2.5 * 0.5) << "the clients read at about 100 Hz each";
                EXPECT_EQ(n[1], 0) << "no read failed";
            }
        }
        return r;
    };
    std::vector<double> ratios;
    for (int pair = 0; pair < 3; ++pair) {
        const double alone = rate(false);
        const double loaded = rate(true);
        ratios.push_back(loaded / alone);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("GO with ten Modbus clients against GO alone: %.3f (%.3f to %.3f)\n", ratios[1], ratios[0],
                ratios[2]);
    EXPECT_GE(ratios[1], 0.98);
}

} // namespace
