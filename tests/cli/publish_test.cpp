// SPDX-License-Identifier: GPL-3.0-or-later
// korvex publish as a plant runs it: the built korvex against korvex-sim and a real
// mosquitto broker on a loopback port of its own, read by mosquitto_sub.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app_fixture.h"

namespace {

constexpr int kStartMs = 10000;
constexpr int kRunMs = 120000;
constexpr int kWaitMs = 60000; // for a message or a process on a loaded machine
constexpr int kPollMs = 10;
constexpr int kHangMs = 300; // the publisher writes about 15 frames into a broker that hangs
const char kTopic[] = "plant/line1/korvex";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// A free port below the range the system takes client ports and port 0 from. A
// port from that range is free only while nobody calls: between the test's look
// and the sensor's listen, or while a killed sensor starts again, any connection
// made on the machine (other tests run beside this one) may take it as its own
// end, and the sensor cannot listen there. Out of the range, no one is given it.
int FreePort() {
    int first = 32768; // where the range begins unless the system says otherwise
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> first;
    const int low = 10000, high = std::max(low + 1000, first) - 1;
    static std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> ports(low, high);
    for (int i = 0; i < 1000; ++i) {
        const int port = ports(pick);
        QTcpServer s;
        if (s.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) return port;
    }
    return 0;
}

std::string Program(const char* name) {
    return QStandardPaths::findExecutable(name,
                                          {"/usr/sbin", "/usr/local/sbin", "/usr/bin", "/usr/local/bin"})
        .toStdString();
}

// Waits until done() holds, processing the output of the processes meanwhile.
bool WaitFor(const std::function<bool()>& done, int ms = kWaitMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

void Stop(QProcess& p, int signal) {
    if (p.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(p.processId()), signal);
    if (!p.waitForFinished(kStartMs)) {
        p.kill();
        p.waitForFinished(kStartMs);
    }
}

// A mosquitto broker on its own port; it keeps its sessions across a restart.
class Broker {
  public:
    // passwords: a mosquitto password file; then only its users get in
    explicit Broker(const std::string& dir, const std::string& passwords = "") : port_(FreePort()) {
        conf_ = dir + "/mosquitto.conf";
        // started as root, mosquitto becomes the user mosquitto: its store must stay writable
        QFile::setPermissions(QString::fromStdString(dir),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        std::ofstream(conf_) << "listener " << port_ << " 127.0.0.1\n"
                             << (passwords.empty()
                                     ? "allow_anonymous true\n"
                                     : "allow_anonymous false\npassword_file " + passwords + "\n")
                             << "persistence true\npersistence_location " << dir
                             << "/\nautosave_interval 1\n";
        store_ = dir + "/mosquitto.db";
    }
    ~Broker() { Stop(process_, SIGKILL); }
    bool Start() {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QString::fromStdString(Program("mosquitto")), {"-c", QString::fromStdString(conf_)});
        if (!process_.waitForStarted(kStartMs)) return false;
        return WaitFor([&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
            return s.waitForConnected(kPollMs * 10);
        });
    }
    // Ends the broker as a service manager does: it stores its sessions and goes.
    void Shutdown() { Stop(process_, SIGTERM); }
    // A broker that hangs, then dies: what it was sent meanwhile it never read nor acknowledged.
    void HangThenDie() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP);
        QThread::msleep(kHangMs);
        Stop(process_, SIGKILL);
    }
    // Its store on disk, which it writes every second: sessions survive even a kill.
    bool Stored() const { return QFile::exists(QString::fromStdString(store_)); }
    int Port() const { return port_; }
    QString Address() const { return QString("127.0.0.1:%1").arg(port_); }

  private:
    int port_;
    std::string conf_;
    std::string store_;
    QProcess process_;
};

// mosquitto_sub on a topic at QoS 1, with a session of its own that outlives a restart.
class Subscriber {
  public:
    Subscriber(const Broker& broker, const std::string& topic, const char* id) {
        // line by line: mosquitto_sub writes into a pipe in blocks otherwise
        process_.start(QString::fromStdString(Program("stdbuf")),
                       {"-oL", QString::fromStdString(Program("mosquitto_sub")), "-h", "127.0.0.1", "-p",
                        QString::number(broker.Port()), "-i", id, "-c", "-q", "1", "-d", "-v", "-t",
                        QString::fromStdString(topic)});
    }
    ~Subscriber() { Stop(process_, SIGKILL); }
    bool Subscribed() {
        return WaitFor([&] { return Read().find("SUBACK") != std::string::npos; });
    }
    // Everything it printed so far.
    const std::string& Read() {
        process_.waitForReadyRead(kPollMs);
        out_ += process_.readAllStandardOutput().toStdString();
        return out_;
    }
    // The messages received on the topic, "topic payload", in order.
    std::vector<std::string> Messages() {
        std::vector<std::string> m;
        for (const std::string& line : Lines(Read()))
            if (line.rfind(kTopic, 0) == 0) m.push_back(line);
        return m;
    }

  private:
    QProcess process_;
    std::string out_;
};

class Publish : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_FALSE(Program("mosquitto").empty())
            << "no mosquitto broker: tools/install-deps.sh installs it";
        ASSERT_FALSE(Program("mosquitto_sub").empty())
            << "no mosquitto_sub: tools/install-deps.sh installs it";
        StartSim({});
    }
    void StartSim(const QStringList& options) {
        // noise on every channel: two frames differ even when a late cycle, caught up at
        // once, gives them the same time stamp
        sim_.start(QString::fromStdString(BinDir() + "/korvex-sim"),
                   QStringList{"--tcp", "0", "--noise", "100"} + options);
        ASSERT_TRUE(sim_.waitForStarted(kStartMs));
        ASSERT_TRUE(WaitFor([&] { return sim_.canReadLine() || (sim_.waitForReadyRead(kPollMs), false); }));
        const std::vector<std::string> words = Split(sim_.readLine().trimmed().toStdString());
        ASSERT_EQ(words.size(), 3u);
        sensor_ = QString::fromStdString(words[1] + ":" + words[2]);
    }
    void TearDown() override {
        Stop(publisher_, SIGKILL);
        Stop(sim_, SIGKILL);
    }
    static std::vector<std::string> Split(const std::string& text) {
        std::vector<std::string> w;
        std::istringstream in(text);
        std::string s;
        while (in >> s)
            w.push_back(s);
        return w;
    }
    std::string Dir() const { return dir_.path().toStdString(); }
    void StartPublisher(const Broker& broker, const QStringList& options) {
        publisher_.start(
            QString::fromStdString(BinDir() + "/korvex"),
            QStringList{"publish", "--tcp", sensor_, "--mqtt", broker.Address(), "--topic", kTopic} +
                options);
        ASSERT_TRUE(publisher_.waitForStarted(kStartMs));
    }
    // The publisher's end: its exit status and what it said.
    int Finish(std::string* err) {
        if (!publisher_.waitForFinished(kRunMs)) return -1;
        *err = publisher_.readAllStandardError().toStdString();
        return publisher_.exitStatus() == QProcess::NormalExit ? publisher_.exitCode() : -2;
    }

    QTemporaryDir dir_;
    QProcess sim_;
    QProcess publisher_;
    QString sensor_;
};

// The frames' times: first arrivals in order, and repeats (a frame sent again is the same
// message; two frames of the same millisecond differ in their noisy values).
struct Arrivals {
    std::vector<std::string> firsts;
    int repeats = 0;
    bool inOrder = true;
};

Arrivals Times(const std::vector<std::string>& messages) {
    Arrivals a;
    std::set<std::string> seen;
    for (const std::string& m : messages) {
        const size_t at = m.find("\"TIME\":\"");
        if (at == std::string::npos) continue;
        const std::string time = m.substr(at + 8, 29);
        if (!seen.insert(m).second) {
            ++a.repeats;
            continue;
        }
        if (!a.firsts.empty() && time < a.firsts.back()) a.inOrder = false;
        a.firsts.push_back(time);
    }
    return a;
}

// At QoS 1 every frame arrives, in order, while the broker goes away and comes back: the
// publisher queues, connects again by itself and sends again what was not acknowledged.
// A broker that stops cleanly has read everything it was sent; one that hangs and is killed
// has not.
class PublishAcrossRestart : public Publish, public ::testing::WithParamInterface<bool> {};

TEST_P(PublishAcrossRestart, EveryFrameArrivesInOrder) {
    constexpr int kFrames = 150;
    const bool hang = GetParam();
    Broker broker(Dir());
    ASSERT_TRUE(broker.Start());
    Subscriber sub(broker, std::string(kTopic) + "/data", "korvex-test-data");
    ASSERT_TRUE(sub.Subscribed());
    ASSERT_TRUE(WaitFor([&] { return broker.Stored(); }));
    StartPublisher(broker, {"--qos", "1", "--interval", "0.02", "--count", QString::number(kFrames)});
    ASSERT_TRUE(WaitFor([&] { return sub.Messages().size() >= 30; }));
    if (hang)
        broker.HangThenDie();
    else
        broker.Shutdown();
    ASSERT_TRUE(broker.Start());
    std::string err;
    EXPECT_EQ(Finish(&err), 0) << err;
    ASSERT_TRUE(WaitFor([&] { return Times(sub.Messages()).firsts.size() >= kFrames; }))
        << err << Times(sub.Messages()).firsts.size() << "\n"
        << sub.Read();
    const Arrivals a = Times(sub.Messages());
    EXPECT_EQ(a.firsts.size(), static_cast<size_t>(kFrames)) << "none missing";
    EXPECT_TRUE(a.inOrder);
    std::printf("repeated around the %s: %d of %d\n", hang ? "kill" : "restart", a.repeats, kFrames);
    EXPECT_NE(err.find("korvex: lost the broker " + broker.Address().toStdString() + ": connecting again"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("korvex: the broker " + broker.Address().toStdString() + " is back after "),
              std::string::npos)
        << err;
}

INSTANTIATE_TEST_SUITE_P(Broker, PublishAcrossRestart, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "HangsAndIsKilled" : "Restarts"; });

// At QoS 0 the broker acknowledges nothing: a frame is done when it is written out, and the
// queue empties as fast as the frames come.
TEST_F(Publish, AtQosZeroEveryFrameIsWrittenOutAndTheQueueEmpties) {
    constexpr int kFrames = 50;
    Broker broker(Dir());
    ASSERT_TRUE(broker.Start());
    Subscriber sub(broker, std::string(kTopic) + "/data", "korvex-test-qos0");
    ASSERT_TRUE(sub.Subscribed());
    // frames 10 ms apart (a late cycle may catch up within the same millisecond)
    StartPublisher(broker,
                   {"--qos", "0", "--interval", "0.01", "--count", QString::number(kFrames), "--queue", "3"});
    std::string err;
    EXPECT_EQ(Finish(&err), 0) << err;
    EXPECT_EQ(err, "") << "nothing dropped, nothing left over";
    ASSERT_TRUE(WaitFor([&] { return Times(sub.Messages()).firsts.size() >= kFrames; }))
        << Times(sub.Messages()).firsts.size();
    EXPECT_TRUE(Times(sub.Messages()).inOrder);
}

// A queue too small for the time the broker is away: the frames that find it full are
// dropped, counted and said; all others arrive.
TEST_F(Publish, FramesBeyondTheQueueAreCountedAndSaid) {
    constexpr int kFrames = 80;
    constexpr int kQueue = 5;
    Broker broker(Dir());
    ASSERT_TRUE(broker.Start());
    Subscriber sub(broker, std::string(kTopic) + "/data", "korvex-test-queue");
    ASSERT_TRUE(sub.Subscribed());
    StartPublisher(broker, {"--interval", "0.02", "--count", QString::number(kFrames), "--queue",
                            QString::number(kQueue)});
    ASSERT_TRUE(WaitFor([&] { return sub.Messages().size() >= 5; }));
    broker.Shutdown();
    // the publisher says when the queue is full; then the broker comes back
    QByteArray said;
    ASSERT_TRUE(WaitFor([&] {
        publisher_.waitForReadyRead(kPollMs);
        said += publisher_.readAllStandardError();
        return said.contains("is full");
    }));
    ASSERT_TRUE(broker.Start());
    std::string err;
    EXPECT_EQ(Finish(&err), 0) << err;
    err = said.toStdString() + err;
    EXPECT_NE(
        err.find(
            "korvex: the queue of 5 frames is full: new frames are dropped until the broker takes them\n"),
        std::string::npos)
        << err;
    unsigned long dropped = 0;
    const size_t at = err.find("frames were dropped in all");
    ASSERT_NE(at, std::string::npos) << err;
    dropped = std::stoul(err.substr(err.rfind("korvex: ", at) + 8));
    EXPECT_GT(dropped, 0u);
    // said when the broker is back; frames that find the queue full later are counted too
    EXPECT_NE(err.find(" frames were dropped while it was away: the queue holds 5\n"), std::string::npos)
        << err;
    ASSERT_TRUE(WaitFor([&] { return Times(sub.Messages()).firsts.size() >= kFrames - dropped; }))
        << err << Times(sub.Messages()).firsts.size() << " frames arrived:\n"
        << sub.Read();
    EXPECT_EQ(Times(sub.Messages()).firsts.size(), kFrames - dropped);
}

// The status topic: "online" while the publisher runs, "offline" from the broker's last
// will when it is killed; the identification is retained beside it.
TEST_F(Publish, StatusOnlineThenOfflineByTheLastWill) {
    Broker broker(Dir());
    ASSERT_TRUE(broker.Start());
    Subscriber sub(broker, std::string(kTopic) + "/#", "korvex-test-status");
    ASSERT_TRUE(sub.Subscribed());
    StartPublisher(broker, {"--interval", "0.05"});
    const std::string status = std::string(kTopic) + "/status ";
    auto has = [&](const std::string& line) {
        for (const std::string& m : sub.Messages())
            if (m == line) return true;
        return false;
    };
    ASSERT_TRUE(WaitFor([&] { return has(status + "online"); }));
    EXPECT_FALSE(has(status + "offline"));
    Stop(publisher_, SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return has(status + "offline"); }));
    // what a subscriber that comes later finds retained
    Subscriber later(broker, std::string(kTopic) + "/#", "korvex-test-later");
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> m = later.Messages();
        return m.size() >= 2;
    }));
    std::set<std::string> retained;
    for (const std::string& m : later.Messages())
        retained.insert(m);
    EXPECT_EQ(retained.count(status + "offline"), 1u);
    EXPECT_EQ(retained.count(std::string(kTopic) + "/identity KORVEX-2DEV SIM V4.8"), 1u)
        << *retained.begin();
}

// The sensor's identification is published as text, escaped as korvex identify
// prints it: a control byte or a byte above 0x7F never reaches a subscriber raw.
TEST_F(Publish, TheIdentityTopicHoldsTheIdentificationEscaped) {
    Stop(sim_, SIGKILL);
    StartSim({"--id-hex", "41071B5B324A0D0A7F5C80E9FF"});
    Broker broker(Dir());
    ASSERT_TRUE(broker.Start());
    Subscriber sub(broker, std::string(kTopic) + "/identity", "korvex-test-identity");
    ASSERT_TRUE(sub.Subscribed());
    StartPublisher(broker, {"--interval", "0.05"});
    ASSERT_TRUE(WaitFor([&] { return !sub.Messages().empty(); }));
    EXPECT_EQ(sub.Messages()[0],
              std::string(kTopic) + "/identity A\\x07\\x1B[2J\\x0D\\x0A\\x7F\\\\\\x80\\xE9\\xFF");
}

// Stopped by the service manager, the publisher says "offline" itself and ends with 0.
TEST_F(Publish, StopSignalEndsCleanlyWithOffline) {
    Broker broker(Dir());
    ASSERT_TRUE(broker.Start());
    Subscriber sub(broker, std::string(kTopic) + "/status", "korvex-test-stop");
    ASSERT_TRUE(sub.Subscribed());
    StartPublisher(broker, {"--interval", "0.05", "--qos", "0"});
    const std::string status = std::string(kTopic) + "/status ";
    ASSERT_TRUE(WaitFor([&] { return !sub.Messages().empty(); }));
    ::kill(static_cast<pid_t>(publisher_.processId()), SIGTERM);
    std::string err;
    EXPECT_EQ(Finish(&err), 0) << err;
    EXPECT_EQ(err, "");
    ASSERT_TRUE(WaitFor([&] { return sub.Messages().size() >= 2; }));
    EXPECT_EQ(sub.Messages(), (std::vector<std::string>{status + "online", status + "offline"}));
}

// The sensor goes away: with --reconnect the publisher connects to it again and goes on;
// without, it ends with status 1, names the request, and leaves "offline" on the broker.
TEST_F(Publish, SensorLostWithAndWithoutReconnect) {
    constexpr int kFrames = 30;
    Broker broker(Dir());
    ASSERT_TRUE(broker.Start());
    Subscriber sub(broker, std::string(kTopic) + "/#", "korvex-test-sensor");
    ASSERT_TRUE(sub.Subscribed());
    const int port = FreePort();
    const QString link = QString("127.0.0.1:%1").arg(port);
    auto startSensor = [&](QProcess& p) {
        p.start(QString::fromStdString(BinDir() + "/korvex-sim"),
                {"--tcp", QString::number(port), "--noise", "0"});
        return p.waitForStarted(kStartMs) &&
               WaitFor([&] { return p.canReadLine() || (p.waitForReadyRead(kPollMs), false); });
    };
    auto count = [&](const std::string& line) {
        int n = 0;
        for (const std::string& m : sub.Messages())
            if (m.rfind(line, 0) == 0) ++n;
        return n;
    };
    const std::string data = std::string(kTopic) + "/data ";
    {
        QProcess sensor;
        ASSERT_TRUE(startSensor(sensor));
        publisher_.start(QString::fromStdString(BinDir() + "/korvex"),
                         {"publish", "--tcp", link, "--mqtt", broker.Address(), "--topic", kTopic,
                          "--interval", "0.05", "--count", QString::number(kFrames), "--reconnect"});
        ASSERT_TRUE(WaitFor([&] { return count(data) >= 5; }));
        Stop(sensor, SIGKILL);
        QByteArray said;
        ASSERT_TRUE(WaitFor([&] {
            publisher_.waitForReadyRead(kPollMs);
            said += publisher_.readAllStandardError();
            return said.contains("connecting again");
        }));
        QProcess again;
        ASSERT_TRUE(startSensor(again));
        std::string err;
        EXPECT_EQ(Finish(&err), 0) << said.toStdString() << err;
        EXPECT_EQ(said.toStdString() + err, "korvex: the sensor does not answer: connecting again every 1 s\n"
                                            "korvex: the sensor answers again\n");
        ASSERT_TRUE(WaitFor([&] { return count(data) >= kFrames; }));
        Stop(again, SIGKILL);
    }
    {
        QProcess sensor;
        ASSERT_TRUE(startSensor(sensor));
        publisher_.start(
            QString::fromStdString(BinDir() + "/korvex"),
            {"publish", "--tcp", link, "--mqtt", broker.Address(), "--topic", kTopic, "--interval", "0.05"});
        const int before = count(data);
        ASSERT_TRUE(WaitFor([&] { return count(data) >= before + 3; }));
        const int offline = count(std::string(kTopic) + "/status offline");
        Stop(sensor, SIGKILL);
        std::string err;
        EXPECT_EQ(Finish(&err), 1) << err;
        EXPECT_NE(err.find("korvex: no answer to data request "), std::string::npos) << err;
        ASSERT_TRUE(WaitFor([&] { return count(std::string(kTopic) + "/status offline") > offline; }));
    }
}

TEST_F(Publish, BrokerNotThereIsStatusOne) {
    const int port = FreePort();
    QProcess p;
    p.start(QString::fromStdString(BinDir() + "/korvex"),
            {"publish", "--tcp", sensor_, "--mqtt", QString("127.0.0.1:%1").arg(port), "--topic", kTopic});
    ASSERT_TRUE(p.waitForFinished(kRunMs));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(p.readAllStandardError().toStdString(), "korvex: cannot connect to the broker 127.0.0.1:" +
                                                          std::to_string(port) + ": Connection refused\n");
}

// A broker that wants a login: the password comes from its file, the first line without its
// line end, and appears nowhere; a wrong one is refused in the broker's words, status 1.
TEST_F(Publish, LoginWithThePasswordFromItsFile) {
    const std::string passwords = Dir() + "/passwords";
    QProcess make;
    make.start(QString::fromStdString(Program("mosquitto_passwd")),
               {"-b", "-c", QString::fromStdString(passwords), "line1", "s3cret pass"});
    ASSERT_TRUE(make.waitForFinished(kStartMs));
    ASSERT_EQ(make.exitCode(), 0);
    QFile::setPermissions(QString::fromStdString(passwords), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    Broker broker(Dir(), passwords);
    ASSERT_TRUE(broker.Start());
    const std::string good = Dir() + "/good.pw";
    const std::string bad = Dir() + "/bad.pw";
    std::ofstream(good) << "s3cret pass\r\n";
    std::ofstream(bad) << "guessed\n";
    // without TLS the password crosses the network readable: said, and the login goes on
    const std::string clear = "korvex: warning: without --cafile (TLS) the password goes to the broker " +
                              broker.Address().toStdString() + " unencrypted\n";
    for (const std::string& file : {good, bad}) {
        SCOPED_TRACE(file);
        QFile::setPermissions(QString::fromStdString(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        StartPublisher(broker, {"--count", "2", "--interval", "0", "--username", "line1", "--password-file",
                                QString::fromStdString(file)});
        std::string err;
        const int status = Finish(&err);
        if (file == good) {
            EXPECT_EQ(status, 0) << err;
            EXPECT_EQ(err, clear);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(err, clear + "korvex: the broker " + broker.Address().toStdString() +
                               " refused the connection: Connection Refused: not authorised.\n");
        }
        EXPECT_EQ(err.find("s3cret"), std::string::npos);
    }
}

TEST(PublishUsage, BadUsageIsStatusTwoAndNamesTheOption) {
    struct Case {
        QStringList args;
        const char* message;
    } const cases[] = {
        {{"--tcp", "h:1", "--topic", "t"}, "give the broker and the topic"},
        {{"--tcp", "h:1", "--mqtt", "b:1"}, "give the broker and the topic"},
        {{"--tcp", "h:1", "--mqtt", "nohost", "--topic", "t"}, "--mqtt wants HOST:PORT, not \"nohost\""},
        {{"--tcp", "h:1", "--mqtt", "b:1", "--topic", "t", "--qos", "2"}, "--qos wants 0 or 1"},
        {{"--tcp", "h:1", "--mqtt", "b:1", "--topic", "t/#"},
         "korvex: publish: the topic prefix \"t/#\" holds a wildcard (+ or #); a topic to publish on holds "
         "none\n"},
        {{"--tcp", "h:1", "--mqtt", "b:1", "--topic", "t/+/x"},
         "korvex: publish: the topic prefix \"t/+/x\" holds a wildcard (+ or #); a topic to publish on holds "
         "none\n"},
        {{"--tcp", "h:1", "--mqtt", "b:65536", "--topic", "t"},
         "korvex: --mqtt: the port 65536 is out of range (1 to 65535) in \"b:65536\"\n"},
        {{"--tcp", "h:1", "--mqtt", "b:1", "--topic", "t", "--queue", "0"}, "--queue wants"},
        {{"--tcp", "h:1", "--mqtt", "b:1", "--topic", "t", "--password-file", "f"}, "goes with --username"},
        // a password has no option: it never stands on a command line
        {{"--tcp", "h:1", "--mqtt", "b:1", "--topic", "t", "--password", "x"},
         "unknown option \"--password\""},
        {{"--tcp", "h:1", "--mqtt"}, "--mqtt needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.start(QString::fromStdString(BinDir() + "/korvex"), QStringList{"publish"} + c.args);
        ASSERT_TRUE(p.waitForFinished(kRunMs));
        EXPECT_EQ(p.exitCode(), 2);
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

// The files named by options are looked at with the other options, before the sensor
// or the broker is connected (neither is there: a command that got that far would say
// so, status 1). A password file is its owner's secret, as ssh keeps its keys: one its
// group or others may read, or another user's, is refused with the mend; 0600 is taken.
TEST(PublishUsage, FilesAreCheckedBeforeAnythingIsConnected) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    const auto file = [&](const std::string& name, QFileDevice::Permissions mode) {
        const std::string path = d + "/" + name;
        std::ofstream(path) << "s3cret\n";
        QFile::setPermissions(QString::fromStdString(path), mode);
        return path;
    };
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const std::string open = file("open.pw", owner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const std::string group = file("group.pw", owner | QFileDevice::ReadGroup);
    const std::string own = file("own.pw", owner);
    const std::string link = d + "/link.pw"; // a link is judged by the file it leads to
    ASSERT_TRUE(QFile::link(QString::fromStdString(group), QString::fromStdString(link)));
    const QStringList base{"publish", "--tcp", "127.0.0.1:1", "--mqtt", "127.0.0.1:1", "--topic", "t"};
    const auto login = [&](const std::string& path) {
        return base + QStringList{"--username", "u", "--password-file", QString::fromStdString(path)};
    };
    // systemd's credential: its mode may show the mask of the access list that lets the
    // service's user read it, and it stays the service's alone
    const std::string credentials = d + "/credentials";
    QDir().mkpath(QString::fromStdString(credentials));
    const std::string credential = credentials + "/mqtt-password";
    std::ofstream(credential) << "s3cret\n";
    QFile::setPermissions(QString::fromStdString(credential),
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    struct Case {
        QStringList args;
        int status;
        std::string message;
        std::string credentialsDirectory = ""; // $CREDENTIALS_DIRECTORY, as systemd sets it
    };
    const std::string taken =
        "korvex: warning: without --cafile (TLS) the password goes to the broker 127.0.0.1:1 unencrypted\n"
        "korvex: cannot connect to 127.0.0.1:1: connection refused\n";
    std::vector<Case> cases = {
        {base + QStringList{"--cafile", "/nonexistent/ca.pem"}, 2,
         "korvex: cannot read the CA file /nonexistent/ca.pem (--cafile): No such file or directory\n"},
        {base + QStringList{"--cafile", dir.path()}, 2,
         "korvex: the CA file " + d + " (--cafile) is not a file\n"},
        {login(open), 2,
         "korvex: the password file " + open +
             " is open to others than its owner (mode 0644); make it its "
             "owner's alone: chmod 600 " +
             open + "\n"},
        {login(group), 2,
         "korvex: the password file " + group +
             " is open to others than its owner (mode 0640); make it its "
             "owner's alone: chmod 600 " +
             group + "\n"},
        {login(link), 2,
         "korvex: the password file " + link +
             " is open to others than its owner (mode 0640); make it its "
             "owner's alone: chmod 600 " +
             link + "\n"},
        {login(d), 2, "korvex: the password file " + d + " is not a file\n"},
        // taken: the command goes on to the sensor, with the word about the missing TLS
        {login(own), 1, taken},
        {login(credential), 1, taken, credentials},
        // elsewhere the same mode is refused
        {login(credential), 2,
         "korvex: the password file " + credential +
             " is open to others than its owner (mode 0440); make it "
             "its owner's alone: chmod 600 " +
             credential + "\n",
         d},
    };
    if (geteuid() == 0) { // root reads every file: another user's stays that user's
        const std::string other = file("other.pw", owner);
        ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
        cases.push_back({login(other), 2,
                         "korvex: the password file " + other +
                             " belongs to another user (uid 65534); it must be the file of the user korvex "
                             "runs as (uid 0) or of root\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString() + " " + c.credentialsDirectory);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("CREDENTIALS_DIRECTORY");
        if (!c.credentialsDirectory.empty())
            env.insert("CREDENTIALS_DIRECTORY", QString::fromStdString(c.credentialsDirectory));
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(BinDir() + "/korvex"), c.args);
        ASSERT_TRUE(p.waitForFinished(kRunMs));
        EXPECT_EQ(p.exitCode(), c.status);
        EXPECT_EQ(p.readAllStandardError().toStdString(), c.message);
    }
}

// The password comes from its file, and a file that cannot be read ends the command
// before anything is opened.
TEST(PublishUsage, PasswordFileThatCannotBeReadIsStatusTwo) {
    QProcess p;
    p.start(QString::fromStdString(BinDir() + "/korvex"),
            {"publish", "--tcp", "127.0.0.1:1", "--mqtt", "127.0.0.1:1", "--topic", "t", "--username", "u",
             "--password-file", "/nonexistent/pw"});
    ASSERT_TRUE(p.waitForFinished(kRunMs));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_EQ(p.readAllStandardError().toStdString(),
              "korvex: cannot read the password file /nonexistent/pw: No such file or directory\n");
}

} // namespace
