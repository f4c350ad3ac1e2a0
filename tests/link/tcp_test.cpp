// SPDX-License-Identifier: GPL-3.0-or-later
// TCP client connections of the platform layer, against the simulated sensor.
#include "ui/tcp.h"

#include "ui/ui.h"

#include "pump.h"
#include "sim_sensor.h"

#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct Events {
    int dataReady = 0;
    int disconnects = 0;
    size_t readPerEvent = 1024; // how much the callback takes per event
    size_t framePerEvent = 0;   // > 0: the callback reads until it has this many, processing events
    std::vector<uint8_t> got;
};

// The descriptor of this process's connection to the given port on loopback.
int ClientSocketTo(int port) {
    for (int fd = 3; fd < 1024; ++fd) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port)
            return fd;
    }
    return -1;
}

// Waits, without taking anything, until the system holds count bytes for fd.
bool WaitInTheSystem(int fd, int count) {
    QElapsedTimer t;
    t.start();
    int waiting = 0;
    while (ioctl(fd, FIONREAD, &waiting) == 0 && waiting < count && t.elapsed() < 20000)
        QThread::usleep(200);
    return waiting >= count;
}

int OnEvent(unsigned handle, int type, int, void* data) {
    Events* e = static_cast<Events*>(data);
    if (type == TCP_DATAREADY) {
        ++e->dataReady;
        uint8_t buf[1024];
        if (e->framePerEvent > 0) { // as the link's handler: one whole frame, read in pieces
            size_t have = 0;
            while (have < e->framePerEvent) {
                const int n = ClientTCPRead(handle, buf, e->framePerEvent - have, 1000);
                if (n <= 0) break;
                e->got.insert(e->got.end(), buf, buf + n);
                have += static_cast<size_t>(n);
                ProcessSystemEvents();
            }
            return 0;
        }
        const int n = ClientTCPRead(handle, buf, e->readPerEvent, 1000);
        if (n > 0) e->got.insert(e->got.end(), buf, buf + n);
    } else if (type == TCP_DISCONNECT) {
        ++e->disconnects;
    }
    return 0;
}

std::vector<uint8_t> Request(uint16_t cmd) {
    std::vector<uint8_t> f(36, 0);
    f[1] = 0x55;
    f[3] = static_cast<uint8_t>(cmd);
    return f;
}

class TcpLink : public ::testing::Test {
  protected:
    sim::SimOptions options;
    std::unique_ptr<sim::SimSensor> sensor;
    Events events;
    unsigned handle = 0;
    void Connect() {
        options.target.noise = 0;
        sensor = std::make_unique<sim::SimSensor>(options);
        const int port = sensor->ListenTcp(0);
        ASSERT_EQ(ConnectToTCPServer(&handle, port, "127.0.0.1", OnEvent, &events, 2000), 0);
        ASSERT_GT(handle, 0u);
        ASSERT_TRUE(PumpUntil([&]() { return sensor->HasClient(); }, 2.0));
    }
    void TearDown() override {
        if (handle) DisconnectFromTCPServer(handle);
    }
};

TEST(TcpConnect, ErrorsByCause) {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    unsigned h = 7;
    EXPECT_EQ(ConnectToTCPServer(&h, port, "127.0.0.1", OnEvent, nullptr, 1000),
              TCP_ERR_UNABLE_TO_ESTABLISH_CONNECTION);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(ConnectToTCPServer(nullptr, port, "127.0.0.1", OnEvent, nullptr, 1000),
              TCP_ERR_INVALID_PARAMETER);
    EXPECT_EQ(ConnectToTCPServer(&h, 70000, "127.0.0.1", OnEvent, nullptr, 1000), TCP_ERR_INVALID_PARAMETER);
    EXPECT_EQ(ClientTCPWrite(12345, "x", 1, 100), TCP_ERR_INVALID_PARAMETER);
    EXPECT_EQ(DisconnectFromTCPServer(12345), TCP_ERR_INVALID_PARAMETER);
}

TEST(TcpConnect, ServerThatNeverAcceptsTimesOut) {
    // A listening socket whose backlog is full lets further connects hang.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    ::listen(server, 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(c);
    }
    unsigned h = 0;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ConnectToTCPServer(&h, ntohs(addr.sin_port), "127.0.0.1", OnEvent, nullptr, 300),
              TCP_ERR_TIMEOUT);
    EXPECT_LT(t.elapsed(), 2000);
    for (int c : fillers)
        ::close(c);
    ::close(server);
}

TEST_F(TcpLink, WriteReportsBytesAndDataReadyDeliversTheAnswer) {
    Connect();
    const auto req = Request(7);
    EXPECT_EQ(ClientTCPWrite(handle, req.data(), req.size(), 2000), 36);
    EXPECT_EQ(events.dataReady, 0); // events come from event processing only
    ASSERT_TRUE(PumpUntil([&]() { return events.got.size() >= 36; }, 2.0));
    EXPECT_EQ(0, std::memcmp(events.got.data(), "KORVEX-2DEV SIM V4.8", 20));
}

TEST_F(TcpLink, BytesLeftByTheCallbackGetAnotherTurn) {
    options.extraBytes = 4; // 40 bytes arrive at once
    Connect();
    events.readPerEvent = 36;
    const auto req = Request(3);
    ClientTCPWrite(handle, req.data(), req.size(), 2000);
    ASSERT_TRUE(PumpUntil([&]() { return events.got.size() >= 40; }, 2.0));
    EXPECT_EQ(events.dataReady, 2);
}

TEST_F(TcpLink, BytesThatArriveWhileTheCallbackReadsAreReported) {
    // 2 bytes first, then 38 (the rest and 4 extra) while the callback waits
    // for them: the 4 left over are reported without any further bytes coming.
    options.splitAt = 2;
    options.splitGapMs = 5;
    options.extraBytes = 4;
    Connect();
    events.framePerEvent = 36;
    const auto req = Request(3);
    ClientTCPWrite(handle, req.data(), req.size(), 2000);
    ASSERT_TRUE(PumpUntil([&]() { return events.got.size() >= 36; }, 2.0));
    EXPECT_TRUE(PumpUntil([&]() { return events.got.size() >= 40; }, 0.5)) << events.got.size();
    EXPECT_EQ(events.dataReady, 2);
    // Bytes a callback leaves untouched, with nothing new, do not call it again and again.
    events.framePerEvent = 0;
    events.readPerEvent = 0;
    ClientTCPWrite(handle, req.data(), req.size(), 2000);
    PumpFor(0.2);
    EXPECT_LE(events.dataReady, 4);
}

TEST_F(TcpLink, DiscardDropsEverythingWaitingWithoutWaiting) {
    Connect();
    const uint8_t stray[7] = {1, 2, 3, 4, 5, 6, 7};
    sensor->SendRaw(stray, 7);
    // in the system, not yet taken in by the socket
    const int fd = ClientSocketTo(sensor->TcpPort());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WaitInTheSystem(fd, 7));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ClientTCPDiscard(handle), 7);
    EXPECT_EQ(ClientTCPDiscard(handle), 0);
    EXPECT_LT(t.elapsed(), 50);
    PumpFor(0.05);
    EXPECT_EQ(events.dataReady, 0);
    EXPECT_EQ(ClientTCPDiscard(12345), TCP_ERR_INVALID_PARAMETER);
}

TEST_F(TcpLink, ReadWaitsForBytesWhileEventsRun) {
    options.delayMs = 40;
    Connect();
    const auto req = Request(3);
    ClientTCPWrite(handle, req.data(), req.size(), 2000);
    uint8_t buf[64];
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ClientTCPRead(handle, buf, sizeof buf, 2000), 36); // the in-process sensor answers meanwhile
    EXPECT_GE(t.elapsed(), 30);
    EXPECT_EQ(events.dataReady, 0); // taken by the read, nothing left for the callback
    PumpFor(0.05);
    EXPECT_EQ(events.dataReady, 0);
    t.restart();
    EXPECT_EQ(ClientTCPRead(handle, buf, sizeof buf, 100), TCP_ERR_TIMEOUT);
    EXPECT_GE(t.elapsed(), 90);
}

TEST_F(TcpLink, ServerCloseGivesOneDisconnectAndEndsTheHandle) {
    Connect();
    sensor->CloseClient();
    ASSERT_TRUE(PumpUntil([&]() { return events.disconnects > 0; }, 2.0));
    PumpFor(0.05);
    EXPECT_EQ(events.disconnects, 1);
    const auto req = Request(5);
    EXPECT_LT(ClientTCPWrite(handle, req.data(), req.size(), 100), 0);
    uint8_t buf[4];
    EXPECT_LT(ClientTCPRead(handle, buf, 4, 100), 0);
    handle = 0;
}

TEST_F(TcpLink, OwnDisconnectSendsNoEvent) {
    Connect();
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);
    PumpFor(0.05);
    EXPECT_EQ(events.disconnects, 0);
    EXPECT_EQ(DisconnectFromTCPServer(handle), TCP_ERR_INVALID_PARAMETER);
    handle = 0;
}

} // namespace
