// Time of a SEND and of a GET to RAM against the simulated sensor over TCP
// loopback, and of the same 32 exchanges done by a bare client in the same run.
//
//   QT_QPA_PLATFORM=offscreen bench_params_transfer [rounds]
//
// The bare client writes the same 36-byte requests and reads each 36-byte
// answer through the platform layer, with no models, panels or checks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "link/com232.h"
#include "link/frame.h"
#include "params/params.h"
#include "params/transfer.h"
#include "shell/paramview.h"
#include "shell/startup.h"
#include "sim_sensor.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr int kDefaultRounds = 20;
constexpr int kExchanges = 1 + TeachRows; // parameter words, then every row
constexpr unsigned kTimeoutMs = 3000;

// Processor time of this process, seconds.
double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

int IgnoreEvents(unsigned, int, int, void*) {
    return 0;
}

// One request and its whole answer; false when the answer did not come.
bool Exchange(unsigned handle, const uint8_t* request) {
    if (ClientTCPWrite(handle, request, kFrameBytes, kTimeoutMs) != kFrameBytes) return false;
    uint8_t answer[kFrameBytes];
    int got = 0;
    while (got < kFrameBytes) {
        int n = ClientTCPRead(handle, answer + got, kFrameBytes - got, kTimeoutMs);
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    if (InitUserInterface(argc, argv) < 0 || LoadAllPanels(kResourceFile) < 0) {
        std::fprintf(stderr, "cannot load the panels\n");
        return 1;
    }
    UiTest_SetPopupScript(true);
    PlacePanels();

    sim::SimOptions options;
    options.target.noise = 0;
    sim::SimSensor sensor(options);
    const int port = sensor.ListenTcp(0);
    LinkKind = kLinkKindTcp;
    std::strncpy(ServerName, "127.0.0.1", sizeof ServerName - 1);
    TcpPort = port;
    ConnectTcp();
    if (port < 0 || TcpConnected != 1) {
        std::fprintf(stderr, "cannot reach the simulated sensor\n");
        return 1;
    }
    TransferTarget = TargetRam;
    ReadParameterPanels();

    std::vector<double> send, get;
    double sendCpu = 0.0, getCpu = 0.0;
    for (int i = 0; i < rounds; ++i) {
        double cpu = CpuSeconds();
        double start = Timer();
        SendParameters();
        send.push_back(Timer() - start);
        sendCpu += CpuSeconds() - cpu;
        cpu = CpuSeconds();
        start = Timer();
        GetParameters();
        get.push_back(Timer() - start);
        getCpu += CpuSeconds() - cpu;
        if (LinkOk != 1) {
            std::fprintf(stderr, "the transfer failed in round %d\n", i);
            return 1;
        }
    }

    // The same requests a SEND writes, from a client of its own.
    PackParameterBlock();
    uint8_t requests[kExchanges][kFrameBytes];
    BuildRequest(kCmdWriteParameters, 0, 0, 0);
    std::memcpy(requests[0], TxFrame, kFrameBytes);
    for (int r = 0; r < TeachRows; ++r) {
        BuildRequest(kCmdWriteTeachRow, static_cast<uint16_t>(r), 0, 0);
        std::memcpy(requests[1 + r], TxFrame, kFrameBytes);
    }
    DisconnectFromTCPServer(TcpHandle);
    TcpConnected = 0;
    unsigned bare = 0;
    if (ConnectToTCPServer(&bare, static_cast<unsigned>(port), "127.0.0.1", IgnoreEvents, nullptr,
                           kTimeoutMs) < 0) {
        std::fprintf(stderr, "the bare client cannot connect\n");
        return 1;
    }
    std::vector<double> raw;
    double rawCpu = 0.0;
    for (int i = 0; i < rounds; ++i) {
        const double cpu = CpuSeconds();
        const double start = Timer();
        for (int e = 0; e < kExchanges; ++e)
            if (!Exchange(bare, requests[e])) {
                std::fprintf(stderr, "the bare client got no answer\n");
                return 1;
            }
        raw.push_back(Timer() - start);
        rawCpu += CpuSeconds() - cpu;
    }
    DisconnectFromTCPServer(bare);

    const double sendMs = 1000.0 * Median(send), getMs = 1000.0 * Median(get), rawMs = 1000.0 * Median(raw);
    std::printf("rounds %d, %d exchanges each, medians:\n", rounds, kExchanges);
    const double perRound = 1000.0 / rounds;
    std::printf("  SEND to RAM        %8.2f ms  (%.3f ms per exchange), CPU %.2f ms\n", sendMs,
                sendMs / kExchanges, sendCpu * perRound);
    std::printf("  GET from RAM       %8.2f ms  (%.3f ms per exchange, panels refreshed), CPU %.2f ms\n",
                getMs, getMs / kExchanges, getCpu * perRound);
    std::printf("  bare client, 32    %8.2f ms  (%.3f ms per exchange), CPU %.2f ms\n", rawMs,
                rawMs / kExchanges, rawCpu * perRound);
    std::printf("  ratio SEND / bare  %8.2f\n", rawMs > 0 ? sendMs / rawMs : 0.0);
    std::printf("  ratio GET / bare   %8.2f\n", rawMs > 0 ? getMs / rawMs : 0.0);
    return 0;
}
