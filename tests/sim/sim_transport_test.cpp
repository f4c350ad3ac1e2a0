// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated sensor on its transports: framing, faults, streaming, trace.
#include "sim_cli.h"
#include "sim_process.h"
#include "sim_sensor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <termios.h>
#include <unistd.h>

using namespace sim;

namespace {

void Pump(double seconds) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
}

bool PumpUntil(const std::function<bool()>& done, double seconds) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    return true;
}

std::vector<uint8_t> Request(uint16_t cmd, std::vector<uint16_t> words = {}) {
    std::vector<uint8_t> f(kFrameBytes, 0);
    PutWord(f.data(), 0, 0x0055);
    PutWord(f.data(), 1, cmd);
    for (size_t i = 0; i < words.size(); ++i)
        PutWord(f.data(), 2 + static_cast<int>(i), words[i]);
    return f;
}

// A bare client of one transport: collects every byte that arrives.
struct Client {
    virtual ~Client() = default;
    virtual void Send(const std::vector<uint8_t>& bytes) = 0;
    virtual void Poll() = 0; // takes what arrived
    virtual bool Gone() = 0; // the sensor closed the line
    std::vector<uint8_t> got;
    bool WaitFor(size_t n, double seconds) {
        return PumpUntil(
            [&]() {
                Poll();
                return got.size() >= n;
            },
            seconds);
    }
};

struct TcpClient : Client {
    QTcpSocket s;
    explicit TcpClient(int port) {
        s.connectToHost("127.0.0.1", static_cast<quint16>(port));
        s.waitForConnected(2000);
    }
    void Send(const std::vector<uint8_t>& b) override {
        s.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size()));
        s.flush();
    }
    void Poll() override {
        QByteArray a = s.readAll();
        got.insert(got.end(), a.begin(), a.end());
    }
    bool Gone() override { return s.state() != QAbstractSocket::ConnectedState; }
};

struct PtyClient : Client {
    int fd;
    bool gone = false;
    explicit PtyClient(const char* path) {
        fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio;
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    ~PtyClient() override { ::close(fd); }
    void Send(const std::vector<uint8_t>& b) override {
        EXPECT_EQ(::write(fd, b.data(), b.size()), (ssize_t)b.size());
    }
    void Poll() override {
        uint8_t buf[1024];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                got.insert(got.end(), buf, buf + n);
                continue;
            }
            if (n == 0 || errno != EAGAIN) gone = true; // a hung-up line reads as end of file
            return;
        }
    }
    bool Gone() override {
        Poll();
        return gone;
    }
};

enum class Line { Tcp, Pty };

struct Fixture {
    std::unique_ptr<SimSensor> sensor;
    std::unique_ptr<Client> client;
    Fixture(Line line, SimOptions o = SimOptions()) {
        o.target.noise = 0;
        sensor = std::make_unique<SimSensor>(o);
        if (line == Line::Tcp) {
            const int port = sensor->ListenTcp(0);
            EXPECT_GT(port, 0);
            client = std::make_unique<TcpClient>(port);
            PumpUntil([&]() { return sensor->HasClient(); }, 2.0);
        } else {
            const char* path = sensor->OpenPty();
            EXPECT_NE(path, nullptr);
            client = std::make_unique<PtyClient>(path);
        }
    }
};

class SimLine : public ::testing::TestWithParam<Line> {};

TEST_P(SimLine, AnswersEachRequestWithOneFrame) {
    Fixture f(GetParam());
    f.client->Send(Request(7));
    ASSERT_TRUE(f.client->WaitFor(36, 2.0));
    EXPECT_EQ(0, std::memcmp(f.client->got.data(), "KORVEX-2DEV SIM V4.8", 20));
    // Two requests in one write, then one split over two writes.
    auto two = Request(3);
    auto five = Request(5);
    two.insert(two.end(), five.begin(), five.end());
    f.client->Send(two);
    auto nine = Request(9, {0});
    f.client->Send(std::vector<uint8_t>(nine.begin(), nine.begin() + 10));
    Pump(0.02);
    f.client->Send(std::vector<uint8_t>(nine.begin() + 10, nine.end()));
    ASSERT_TRUE(f.client->WaitFor(4 * 36, 2.0));
    EXPECT_EQ(GetWord(f.client->got.data() + 36, 1), 3);
    EXPECT_EQ(GetWord(f.client->got.data() + 72, 1), 5);
    EXPECT_EQ(GetWord(f.client->got.data() + 108, 1), 9);
    EXPECT_EQ(f.sensor->RequestCommands(), (std::vector<uint16_t>{7, 3, 5, 9}));
}

TEST_P(SimLine, TakesThirtySixBytesAsTheyComeOrResyncsOnOption) {
    auto req = Request(3);
    req.insert(req.begin(), {0x12, 0x34, 0x00});
    {
        // As a sensor: the first 36 bytes are one request without a sync word.
        Fixture f(GetParam());
        f.client->Send(req);
        Pump(0.1);
        f.client->Poll();
        EXPECT_TRUE(f.client->got.empty());
        ASSERT_FALSE(f.sensor->Trace().empty());
        EXPECT_EQ(f.sensor->Trace().back().kind, TraceKind::NoAnswer);
        EXPECT_EQ(f.sensor->Trace().back().note, "no sync word");
    }
    SimOptions o;
    o.resync = true;
    Fixture f(GetParam(), o);
    f.client->Send(req);
    ASSERT_TRUE(f.client->WaitFor(36, 2.0));
    EXPECT_EQ(GetWord(f.client->got.data(), 1), 3);
}

TEST_P(SimLine, EepromStoreKeepsTheSensorBusy) {
    struct {
        int busyMs;    // 0: the default
        double waitS;  // between the acknowledge and the next request
        bool answered; // the next request is answered
    } cases[] = {{0, 0.0, false}, {0, 0.5, true}, {900, 0.5, false}, {900, 1.0, true}};
    for (const auto& c : cases) {
        SimOptions o;
        if (c.busyMs > 0) o.eepromBusyMs = c.busyMs;
        Fixture f(GetParam(), o);
        f.client->Send(Request(6));
        ASSERT_TRUE(f.client->WaitFor(36, 2.0));
        EXPECT_EQ(GetWord(f.client->got.data(), 1), 6);
        Pump(c.waitS);
        f.client->Send(Request(3));
        Pump(0.1);
        f.client->Poll();
        EXPECT_EQ(f.client->got.size(), c.answered ? 72u : 36u) << c.busyMs << " " << c.waitS;
    }
}

TEST_P(SimLine, StreamsFramesUntilSwitchedOff) {
    SimOptions o;
    o.streamIntervalMs = 10;
    Fixture f(GetParam(), o);
    f.client->Send(Request(50, {1}));
    ASSERT_TRUE(f.client->WaitFor(5 * 36, 2.0));
    f.client->Send(Request(50, {0}));
    Pump(0.05);
    f.client->Poll();
    const size_t after = f.client->got.size();
    Pump(0.1);
    f.client->Poll();
    EXPECT_EQ(f.client->got.size(), after);
    EXPECT_EQ(after % 36, 0u);
    EXPECT_EQ(GetWord(f.client->got.data(), 0), 0x00AA);
    EXPECT_EQ(GetWord(f.client->got.data(), 1), 5);
}

TEST_P(SimLine, ClosesMidFrameAfterNFrames) {
    SimOptions o;
    o.closeAfterFrames = 1;
    o.closeMidFrame = true;
    Fixture f(GetParam(), o);
    f.client->Send(Request(3));
    f.client->Send(Request(3));
    ASSERT_TRUE(PumpUntil([&]() { return f.client->Gone(); }, 2.0));
    f.client->Poll();
    EXPECT_EQ(f.client->got.size(), 36u + 18u);
    EXPECT_EQ(f.sensor->Trace().back().kind, TraceKind::Closed);
}

INSTANTIATE_TEST_SUITE_P(Transports, SimLine, ::testing::Values(Line::Tcp, Line::Pty),
                         [](const auto& info) { return info.param == Line::Tcp ? "Tcp" : "Pty"; });

struct FaultCase {
    const char* name;
    std::function<void(SimOptions&)> set;
    int requests;       // requests of command 3 sent, one after the other
    size_t expectBytes; // bytes the client has in the end
};

TEST(SimFaults, EachFaultShapesWhatArrives) {
    const FaultCase cases[] = {
        {"none", [](SimOptions&) {}, 2, 72},
        {"silent", [](SimOptions& o) { o.silent = true; }, 2, 0},
        {"answer first 1", [](SimOptions& o) { o.answerFirst = 1; }, 3, 36},
        {"drop command 3", [](SimOptions& o) { o.dropCommand = 3; }, 2, 0},
        {"extra 4 bytes", [](SimOptions& o) { o.extraBytes = 4; }, 1, 40},
        {"close after 1 frame", [](SimOptions& o) { o.closeAfterFrames = 1; }, 2, 36},
    };
    for (const FaultCase& c : cases) {
        SimOptions o;
        c.set(o);
        Fixture f(Line::Tcp, o);
        for (int i = 0; i < c.requests; ++i) {
            f.client->Send(Request(3));
            Pump(0.02);
        }
        Pump(0.1);
        f.client->Poll();
        EXPECT_EQ(f.client->got.size(), c.expectBytes) << c.name;
    }
}

TEST(SimFaults, WrongEchoFlipsOneWordOfMarkedAnswers) {
    SimOptions o;
    o.wrongEchoWord = 1;
    Fixture f(Line::Tcp, o);
    f.client->Send(Request(1, {500}));
    f.client->Send(Request(7));
    ASSERT_TRUE(f.client->WaitFor(72, 2.0));
    EXPECT_EQ(GetWord(f.client->got.data(), 1), 0); // command 1 echoed as 0
    EXPECT_EQ(GetWord(f.client->got.data(), 2), 500);
    EXPECT_EQ(0, std::memcmp(f.client->got.data() + 36, "KORVEX", 6)); // text answers carry no mark
}

TEST(SimFaults, PiecesAndDelayArriveLate) {
    SimOptions o;
    o.splitAt = 20;
    o.splitGapMs = 60;
    o.delayMs = 50;
    Fixture f(Line::Tcp, o);
    QElapsedTimer t;
    t.start();
    f.client->Send(Request(3));
    ASSERT_TRUE(f.client->WaitFor(20, 2.0));
    EXPECT_GE(t.elapsed(), 45);
    EXPECT_EQ(f.client->got.size(), 20u);
    ASSERT_TRUE(f.client->WaitFor(36, 2.0));
    EXPECT_GE(t.elapsed(), 100);
    int pieces = 0;
    for (const TraceEntry& e : f.sensor->Trace())
        pieces += e.kind == TraceKind::Piece;
    EXPECT_EQ(pieces, 2);
}

TEST(SimFaults, PiecesGoOutWhenTheyAreDue) {
    // The second piece leaves after its gap, not after the client's delayed
    // acknowledgement of the first.
    SimOptions o;
    o.splitAt = 1;
    o.splitGapMs = 5;
    Fixture f(Line::Tcp, o);
    std::vector<qint64> took;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        f.client->Send(Request(5));
        ASSERT_TRUE(f.client->WaitFor(36 * (i + 1), 2.0));
        took.push_back(t.elapsed());
        Pump(0.01);
    }
    std::sort(took.begin(), took.end());
    // Below the 40 ms a delayed acknowledgement would add, with room for a
    // loaded machine; the gap itself is 5 ms.
    EXPECT_LT(took[took.size() / 2], 35) << "median ms per answer";
}

TEST(SimFaults, StrayBytesWhileIdleAndOnRequest) {
    SimOptions o;
    o.strayBytes = 3;
    o.strayIntervalMs = 20;
    Fixture f(Line::Tcp, o);
    ASSERT_TRUE(f.client->WaitFor(6, 2.0));
    EXPECT_EQ(f.client->got[0], 0x5A);
    const uint8_t more[] = {1, 2};
    f.sensor->SendRaw(more, 2);
    EXPECT_EQ(f.sensor->Trace().back().kind, TraceKind::Stray);
}

TEST(SimTrace, RecordsRequestsAndAnswersAndWritesTheFile) {
    char path[] = "/tmp/korvex-sim-trace-XXXXXX";
    const int fd = ::mkstemp(path);
    ::close(fd);
    SimOptions o;
    o.tracePath = path;
    {
        Fixture f(Line::Tcp, o);
        f.client->Send(Request(190, {2}));
        ASSERT_TRUE(f.client->WaitFor(36, 2.0));
        std::vector<const TraceEntry*> io;
        for (const TraceEntry& e : f.sensor->Trace())
            if (e.kind == TraceKind::Request || e.kind == TraceKind::Answer) io.push_back(&e);
        ASSERT_EQ(io.size(), 2u);
        EXPECT_EQ(io[0]->bytes, Request(190, {2}));
        EXPECT_EQ(io[1]->command, 190);
        EXPECT_EQ(io[1]->bytes[1], 0xAA);
        EXPECT_EQ(f.sensor->Model().baudCode, 2);
    }
    FILE* file = std::fopen(path, "r");
    ASSERT_NE(file, nullptr);
    char text[4096] = {0};
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    ::unlink(path);
    text[n] = '\0';
    EXPECT_NE(std::strstr(text, "REQUEST  cmd 190 00 55 00 BE 00 02"), nullptr) << text;
    EXPECT_NE(std::strstr(text, "ANSWER   cmd 190 00 AA 00 BE 00 02"), nullptr) << text;
}

TEST(SimCommandLine, ParsesOptionsAndRejectsBadOnes) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    } cases[] = {
        {{"--tcp", "0"}, true},
        {{"--pty", "--silent", "--split", "20,5", "--extra", "4", "--close-after", "3", "--close-mid-frame"},
         true},
        {{"--tcp", "7000", "--wrong-echo", "--delay", "10"}, true},
        {{"--tcp", "7000", "--eeprom-busy", "900", "--resync"}, true},
        {{"--tcp", "7000", "--eeprom-busy"}, false},
        {{"--tcp", "7000", "--wrong-echo", "2", "--stray", "4,50", "--drop", "5", "--answer-first", "2"},
         true},
        {{"--help"}, true},
        {{}, false},                   // no transport
        {{"--tcp"}, false},            // missing value
        {{"--tcp", "70000"}, false},   // port out of range
        {{"--pty", "--bogus"}, false}, // unknown option
        {{"--pty", "--split", "x"}, false},
        {{"--pty", "--close-mid-frame"}, false},
        {{"--pty", "--id", "0123456789012345678901234567890123456"}, false}, // 37 bytes
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"korvex-sim"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SimCommandLine cl;
        std::string error;
        const int rc = ParseSimCommandLine(static_cast<int>(argv.size()), argv.data(), &cl, &error);
        EXPECT_EQ(rc == 0, c.ok) << (c.args.empty() ? "(none)" : c.args.back()) << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    SimCommandLine cl;
    std::string error;
    const char* argv[] = {"korvex-sim", "--pty", "--split", "20,7", "--wrong-echo", "3", "--id", "ABC"};
    ASSERT_EQ(ParseSimCommandLine(8, argv, &cl, &error), 0);
    EXPECT_EQ(cl.options.splitAt, 20);
    EXPECT_EQ(cl.options.splitGapMs, 7);
    EXPECT_EQ(cl.options.wrongEchoWord, 3);
    EXPECT_EQ(cl.options.idText, "ABC");
    EXPECT_TRUE(cl.pty);
    EXPECT_EQ(cl.options.eepromBusyMs, kEepromBusyMs);
    EXPECT_FALSE(cl.options.resync);
}

TEST(SimProgram, PtyPathOnFirstLineHelpAndBadOption) {
    const char* bin = std::getenv("KORVEX_BIN_DIR");
    const std::string dir = bin != nullptr && bin[0] != '\0'
                                ? std::string(bin)
                                : QCoreApplication::applicationDirPath().toStdString();
    const std::string sim = dir + "/korvex-sim";
    FILE* help = ::popen((sim + " --help").c_str(), "r");
    ASSERT_NE(help, nullptr);
    char text[8192] = {0};
    const size_t n = std::fread(text, 1, sizeof text - 1, help);
    text[n] = '\0';
    EXPECT_EQ(::pclose(help), 0);
    for (const char* opt : {"--tcp", "--pty", "--id", "--silent", "--answer-first", "--drop", "--wrong-echo",
                            "--split", "--extra", "--stray", "--close-after", "--close-mid-frame", "--delay",
                            "--trace", "--seed", "--noise", "--stream-interval", "--help"})
        EXPECT_NE(std::strstr(text, opt), nullptr) << opt;
    EXPECT_NE(std::system((sim + " --bogus 2>/dev/null").c_str()), 0);

    SimProcess proc;
    ASSERT_EQ(StartSimProcess(sim, {"--pty", "--id", "PROCESS-SIM"}, &proc), 0);
    PtyClient c(proc.firstLine.c_str());
    c.Send(Request(7));
    EXPECT_TRUE(c.WaitFor(36, 3.0)) << proc.firstLine;
    EXPECT_EQ(0, std::memcmp(c.got.data(), "PROCESS-SIM", 11));
    StopSimProcess(&proc);
}

} // namespace
