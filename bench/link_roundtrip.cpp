// SPDX-License-Identifier: GPL-3.0-or-later
// Round trip of one data exchange (command 5) through the link, over TCP
// loopback and over a pseudo-terminal, against a bare client doing only write
// and read on the same simulated sensor in the same run; and the CPU cost of a
// 3.0 s answer wait with nothing arriving.
//
//   build/bin/bench_link_roundtrip [rounds]      (korvex-sim must sit beside it)
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "link/com232.h"
#include "link/frame.h"
#include "sim_process.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"

namespace {

constexpr int kDefaultRounds = 2000;
constexpr int kWarmupRounds = 50;
constexpr int kBenchComPort = 20;
constexpr double kUsPerSecond = 1e6;

struct Stats {
    double meanUs, medianUs, p99Us;
};

Stats Summarise(std::vector<double>& s) {
    std::sort(s.begin(), s.end());
    double sum = 0;
    for (double v : s)
        sum += v;
    return {sum / s.size() * kUsPerSecond, s[s.size() / 2] * kUsPerSecond,
            s[s.size() * 99 / 100] * kUsPerSecond};
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

uint8_t gRequest[kFrameBytes];

void MakeRequest() {
    std::memset(gRequest, 0, sizeof gRequest);
    gRequest[1] = 0x55;
    gRequest[3] = 5;
}

bool ReadFull(int fd, uint8_t* buf, int n) {
    int got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 3000) <= 0) return false;
        const ssize_t r = read(fd, buf + got, static_cast<size_t>(n - got));
        if (r <= 0) return false;
        got += static_cast<int>(r);
    }
    return true;
}

bool BareRound(int fd) {
    uint8_t answer[kFrameBytes];
    return write(fd, gRequest, kFrameBytes) == kFrameBytes && ReadFull(fd, answer, kFrameBytes);
}

bool LinkRound() {
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    return BytesOutstanding == 0;
}

template <typename F> Stats Measure(int rounds, F round, bool* ok) {
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(rounds));
    *ok = true;
    for (int i = 0; i < kWarmupRounds + rounds; ++i) {
        const double t0 = Timer();
        if (!round()) {
            *ok = false;
            break;
        }
        if (i >= kWarmupRounds) samples.push_back(Timer() - t0);
    }
    if (samples.empty()) return {0, 0, 0};
    return Summarise(samples);
}

void Report(const char* what, const Stats& link, const Stats& bare) {
    std::printf("%-5s link  mean %8.1f us  median %8.1f us  p99 %8.1f us\n", what, link.meanUs, link.medianUs,
                link.p99Us);
    std::printf("%-5s bare  mean %8.1f us  median %8.1f us  p99 %8.1f us\n", what, bare.meanUs, bare.medianUs,
                bare.p99Us);
    std::printf("%-5s link/bare (median) %.2f\n", what,
                bare.medianUs > 0 ? link.medianUs / bare.medianUs : 0.0);
}

int OpenBareTcp(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

int OpenBarePty(const char* path) {
    const int fd = open(path, O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    tcflush(fd, TCIOFLUSH);
    return fd;
}

void ConnectLinkTcp(int port) {
    LinkKind = kLinkKindTcp;
    std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
    TcpPort = port;
    ConnectTcp();
    const double t0 = Timer();
    while (Timer() - t0 < 0.05)
        ProcessSystemEvents();
}

void OpenLinkPty(const char* path) {
    LinkKind = kLinkKindRs232;
    ComPort = kBenchComPort;
    BaudCode = 4;
    SetComPortDevice(kBenchComPort, path);
    OpenSerialPort();
}

// CPU share of one answer wait that runs into its time-out.
void MeasureIdleWait(const char* what) {
    BuildRequest(kCmdReadData, 0, 0, 0);
    const double wall0 = Timer(), cpu0 = CpuSeconds();
    DataTransaction();
    const double wall = Timer() - wall0, cpu = CpuSeconds() - cpu0;
    std::printf(
        "%-5s time-out wait: %.3f s wall, %.3f s CPU = %.1f %% of a core (answer missing: %d bytes)\n", what,
        wall, cpu, 100.0 * cpu / wall, BytesOutstanding);
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (InitUserInterface(argc, argv) < 0) return 1;
    const int rounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
    const std::string sim = sim::SimProgramPath(argv[0]);
    MakeRequest();
    std::printf("%d rounds of command 5 after %d warm-up rounds; simulator %s\n", rounds, kWarmupRounds,
                sim.c_str());

    sim::SimProcess tcpSim, ptySim, silentTcp, silentPty;
    if (sim::StartSimProcess(sim, {"--tcp", "0", "--noise", "0"}, &tcpSim) != 0 ||
        sim::StartSimProcess(sim, {"--pty", "--noise", "0"}, &ptySim) != 0 ||
        sim::StartSimProcess(sim, {"--tcp", "0", "--silent"}, &silentTcp) != 0 ||
        sim::StartSimProcess(sim, {"--pty", "--silent"}, &silentPty) != 0) {
        std::fprintf(stderr, "cannot start %s\n", sim.c_str());
        return 1;
    }

    bool okLink = false, okBare = false;
    ConnectLinkTcp(tcpSim.tcpPort);
    const Stats tcpLink = Measure(rounds, LinkRound, &okLink);
    DisconnectFromTCPServer(TcpHandle);
    TcpConnected = 0;
    const int tcpFd = OpenBareTcp(tcpSim.tcpPort);
    const Stats tcpBare = Measure(
        rounds, [tcpFd]() { return BareRound(tcpFd); }, &okBare);
    close(tcpFd);
    if (!okLink || !okBare) std::printf("TCP: an exchange failed\n");
    Report("TCP", tcpLink, tcpBare);

    OpenLinkPty(ptySim.firstLine.c_str());
    const Stats ptyLink = Measure(rounds, LinkRound, &okLink);
    CloseCom(kBenchComPort);
    const int ptyFd = OpenBarePty(ptySim.firstLine.c_str());
    const Stats ptyBare = Measure(
        rounds, [ptyFd]() { return BareRound(ptyFd); }, &okBare);
    close(ptyFd);
    if (!okLink || !okBare) std::printf("pty: an exchange failed\n");
    Report("pty", ptyLink, ptyBare);

    ConnectLinkTcp(silentTcp.tcpPort);
    MeasureIdleWait("TCP");
    DisconnectFromTCPServer(TcpHandle);
    TcpConnected = 0;
    OpenLinkPty(silentPty.firstLine.c_str());
    MeasureIdleWait("pty");
    CloseCom(kBenchComPort);

    for (sim::SimProcess* p : {&tcpSim, &ptySim, &silentTcp, &silentPty})
        sim::StopSimProcess(p);
    return 0;
}
