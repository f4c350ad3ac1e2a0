// SPDX-License-Identifier: GPL-3.0-or-later
// korvex serve, and korvex publish --modbus, as a PLC reads them: the built korvex
// against korvex-sim over TCP and a pseudo-terminal, read by mbpoll and pymodbus.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "app_fixture.h"
#include "link/frame.h"
#include "live/dataframe.h"
#include "trace_frames.h"

namespace {

constexpr int kStartMs = 10000;
constexpr int kWaitMs = 30000;
constexpr int kPtyComPort = 13;

std::string Program(const char* name) {
    return QStandardPaths::findExecutable(name,
                                          {"/usr/sbin", "/usr/local/sbin", "/usr/bin", "/usr/local/bin"})
        .toStdString();
}

int FreePort() {
    int first = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> first;
    static std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> ports(10000, std::max(11000, first) - 1);
    for (int i = 0; i < 1000; ++i) {
        const int port = ports(pick);
        QTcpServer s;
        if (s.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) return port;
    }
    return 0;
}

void Stop(QProcess& p, int signal) {
    if (p.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(p.processId()), signal);
    if (!p.waitForFinished(kStartMs)) {
        p.kill();
        p.waitForFinished(kStartMs);
    }
}

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome Client(const std::string& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(program), args);
    Outcome r;
    if (!p.waitForFinished(kWaitMs)) return r;
    r.status = p.exitCode();
    r.out = p.readAll().toStdString();
    return r;
}

std::string ClientScript() {
    return std::string(KORVEX_SOURCE_DIR) + "/tests/plant/modbus_client.py";
}

// mbpoll's "[3]: 	523" lines.
std::vector<double> MbpollValues(const std::string& out) {
    std::vector<double> v;
    const QRegularExpression re("^\\[(\\d+)\\]:\\s+(-?[0-9.]+)", QRegularExpression::MultilineOption);
    auto it = re.globalMatch(QString::fromStdString(out));
    while (it.hasNext())
        v.push_back(it.next().captured(2).toDouble());
    return v;
}

// Registers 3 to 13 of a frame the sensor sent.
std::vector<double> Words(const TraceFrame& bytes) {
    uint16_t w[kFrameWordCount];
    for (int i = 0; i < kFrameWordCount; ++i)
        w[i] = GetFrameWord(bytes.data(), i);
    MeasuredFrame m{};
    DecodeAnswerWords(w, &m);
    return {double(m.gfWord),    double(m.gfRawWord), double(m.ppWord),   double(m.norm),
            double(m.intensity), double(m.chRef),     double(m.chDir),    double(m.chDif),
            double(m.temp),      double(m.vectorNo),  double(m.trigState)};
}

class Serve : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_FALSE(Program("mbpoll").empty()) << "no mbpoll: tools/install-deps.sh installs it";
        trace_ = dir_.path().toStdString() + "/sim.trace";
        QStringList args{"--noise", "100", "--trace", QString::fromStdString(trace_)};
        args << (GetParam() ? QStringList{"--pty"} : QStringList{"--tcp", "0"});
        sim_.start(QString::fromStdString(BinDir() + "/korvex-sim"), args);
        ASSERT_TRUE(sim_.waitForStarted(kStartMs));
        while (!sim_.canReadLine())
            ASSERT_TRUE(sim_.waitForReadyRead(kStartMs));
        const QStringList first = QString(sim_.readLine()).trimmed().split(' ');
        if (GetParam()) {
            link_ = {"--com", QString::number(kPtyComPort)};
            env_.insert(QString("KORVEX_COM%1").arg(kPtyComPort), first[0]);
        } else {
            ASSERT_EQ(first.size(), 3);
            link_ = {"--tcp", first[1] + ":" + first[2]};
        }
        port_ = FreePort();
    }
    void TearDown() override {
        Stop(korvex_, SIGKILL);
        Stop(sim_, SIGKILL);
    }
    void StartKorvex(const QStringList& args) {
        korvex_.setProcessEnvironment(env_);
        korvex_.start(QString::fromStdString(BinDir() + "/korvex"), args + link_);
        ASSERT_TRUE(korvex_.waitForStarted(kStartMs));
    }
    Outcome Mbpoll(const QStringList& what, const QStringList& values = {}) const {
        return Client(Program("mbpoll"), QStringList{"-m", "tcp", "-0", "-1", "-p", QString::number(port_)} +
                                             what + QStringList{"127.0.0.1"} + values);
    }
    bool Serving() const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kWaitMs) {
            if (MbpollValues(Mbpoll({"-t", "3", "-r", "0", "-c", "1"}).out).size() == 1) return true;
            QThread::msleep(50);
        }
        return false;
    }
    size_t FramesSent() const { return SensorFrames(TraceFileLines(trace_), 0, kCmdReadData).size(); }

    QTemporaryDir dir_;
    std::string trace_;
    QProcess sim_, korvex_;
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
    QStringList link_;
    int port_ = 0;
};

// The registers are the frame the sensor sent last (or the one on its way); the
// heartbeat counts; the inputs say connected, fresh, running; a write is refused;
// SIGTERM ends it with status 0.
TEST_P(Serve, RegistersAreTheLastFrameAndWritesAreRefused) {
    StartKorvex({"serve", "--modbus", QString("127.0.0.1:%1").arg(port_), "--interval", "0.02"});
    ASSERT_TRUE(Serving()) << korvex_.readAllStandardError().toStdString();
    const size_t before = FramesSent();
    const Outcome regs = Mbpoll({"-a", "3", "-t", "3", "-r", "0", "-c", "14"});
    const std::vector<TraceFrame> sent = SensorFrames(TraceFileLines(trace_), 0, kCmdReadData);
    const std::vector<double> v = MbpollValues(regs.out);
    ASSERT_EQ(v.size(), 14u) << regs.out;
    EXPECT_EQ(v[1], 1) << "connected";
    int k = static_cast<int>(sent.size()) - 1;
    while (k >= 0 && Words(sent[static_cast<size_t>(k)]) != std::vector<double>(v.begin() + 3, v.end()))
        --k;
    ASSERT_GE(k, 0) << regs.out;
    EXPECT_GE(k + 2, static_cast<int>(before)) << "the last frame, or the one before it";

    const Outcome hb = Client("/usr/bin/python3",
                              {QString::fromStdString(ClientScript()), "heartbeat", QString::number(port_)});
    const QStringList beats = QString::fromStdString(hb.out).trimmed().split(' ');
    ASSERT_EQ(beats.size(), 3) << hb.out;
    EXPECT_GE((beats[2].toInt() - beats[1].toInt() + 65536) % 65536, 5) << hb.out;
    EXPECT_EQ(MbpollValues(Mbpoll({"-t", "1", "-r", "0", "-c", "4"}).out), (std::vector<double>{1, 1, 1, 0}));
    const Outcome write = Mbpoll({"-t", "4", "-r", "0"}, {"7"});
    EXPECT_NE(write.out.find("Illegal function"), std::string::npos) << write.out;

    Stop(korvex_, SIGTERM);
    EXPECT_EQ(korvex_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(korvex_.exitCode(), 0) << korvex_.readAllStandardError().toStdString();
}

// korvex publish --modbus: the one client of the sensor publishes and serves at once.
TEST_P(Serve, PublishServesToo) {
    ASSERT_FALSE(Program("mosquitto").empty()) << "no mosquitto: tools/install-deps.sh installs it";
    const int brokerPort = FreePort();
    QProcess broker;
    broker.start(QString::fromStdString(Program("mosquitto")), {"-p", QString::number(brokerPort)});
    ASSERT_TRUE(broker.waitForStarted(kStartMs));
    QProcess sub;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kWaitMs && sub.state() != QProcess::Running) {
        sub.start(QString::fromStdString(Program("mosquitto_sub")),
                  {"-p", QString::number(brokerPort), "-t", "plant/serve/data", "-C", "5"});
        if (!sub.waitForStarted(kStartMs) || sub.waitForFinished(200)) sub.close();
    }
    StartKorvex({"publish", "--mqtt", QString("127.0.0.1:%1").arg(brokerPort), "--topic", "plant/serve",
                 "--modbus", QString::number(port_), "--interval", "0.02"});
    ASSERT_TRUE(Serving()) << korvex_.readAllStandardError().toStdString();
    EXPECT_EQ(MbpollValues(Mbpoll({"-t", "3", "-r", "0", "-c", "14"}).out).size(), 14u);
    ASSERT_TRUE(sub.waitForFinished(kWaitMs));
    EXPECT_EQ(QString(sub.readAll()).count("\"GF\":"), 5);
    Stop(korvex_, SIGTERM);
    EXPECT_EQ(korvex_.exitCode(), 0) << korvex_.readAllStandardError().toStdString();
    Stop(broker, SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Link, Serve, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PseudoTerminal" : "Tcp"; });

TEST(ServeUsage, BadUsageIsStatusTwoAndSaysWhat) {
    const struct {
        QStringList args;
        const char* said;
    } cases[] = {
        {{"serve", "--tcp", "127.0.0.1:1"}, "serve: give the server's port, --modbus [HOST:]PORT"},
        {{"serve", "--tcp", "127.0.0.1:1", "--modbus", "0"},
         "--modbus wants [HOST:]PORT with a port 1 to 65535"},
        {{"serve", "--tcp", "127.0.0.1:1", "--modbus", ":502"}, "--modbus wants [HOST:]PORT"},
        {{"serve", "--tcp", "127.0.0.1:1", "--modbus", "502", "--count", "3"}, "unknown option \"--count\""},
        {{"read", "--tcp", "127.0.0.1:1", "--modbus", "502"}, "read: unknown option \"--modbus\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.start(QString::fromStdString(BinDir() + "/korvex"), c.args);
        ASSERT_TRUE(p.waitForFinished(kWaitMs));
        EXPECT_EQ(p.exitCode(), 2);
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
}

} // namespace
