// SPDX-License-Identifier: GPL-3.0-or-later
// SEND and GET to RAM against korvex-sim in a process of its own, over TCP
// loopback, compared with a bare client (korvex-raw-client: plain sockets, no Qt,
// nothing of the program) that writes the same 32 requests of each transfer
// against a simulated sensor of its own. Program and bare client alternate in
// pairs; each figure is timed by the sensor, from the first request to the 32nd
// answer, and the program's whole click (SEND or GET button) is timed too.
//
//   bench_params_transfer [--pairs P] [--rounds R]   (default 5 pairs of 10 rounds)
//
// With a display (e.g. under xvfb-run) the main window is shown, else offscreen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "link/com232.h"
#include "link/frame.h"
#include "params/params.h"
#include "params/transfer.h"
#include "shell/paramview.h"
#include "shell/startup.h"
#include "sim_process.h"
#include "ui/panels.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr int kDefaultPairs = 5;
constexpr int kDefaultRounds = 10;
constexpr int kExchanges = 1 + TeachRows; // parameter words, then every row

// Milliseconds from the first request to the last answer of each transfer of
// kExchanges exchanges in the trace, in order.
std::vector<double> TransferTimes(const std::string& trace) {
    std::vector<double> times;
    int requests = 0, answers = 0;
    double start = 0;
    for (const bench::TraceLine& l : bench::ReadTrace(trace)) {
        if (l.request) {
            if (requests++ % kExchanges == 0) start = l.timeS;
        } else if (++answers % kExchanges == 0) {
            times.push_back(1000.0 * (l.timeS - start));
        }
    }
    return times;
}

// Every other entry, from first: SEND and GET alternate.
std::vector<double> EveryOther(const std::vector<double>& v, size_t first) {
    std::vector<double> out;
    for (size_t i = first; i < v.size(); i += 2)
        out.push_back(v[i]);
    return out;
}

struct Side {
    double sendMs = 0, getMs = 0;           // sensor-timed medians
    double sendClickMs = 0, getClickMs = 0; // program: whole callback, medians
    double sendCpuMs = 0, getCpuMs = 0;     // program: CPU per transfer, medians
    bool ok = false;
};

std::string gSim, gRawClient, gFramesPath;

bool StartSensor(const std::string& trace, sim::SimProcess* p) {
    if (sim::StartSimProcess(gSim, {"--tcp", "0", "--noise", "0", "--trace", trace}, p) == 0) return true;
    std::fprintf(stderr, "korvex-sim did not start\n");
    return false;
}

void FromTrace(const std::string& trace, int rounds, Side* s) {
    const std::vector<double> t = TransferTimes(trace);
    s->ok = static_cast<int>(t.size()) == 2 * rounds;
    s->sendMs = bench::SpreadOf(EveryOther(t, 0)).median;
    s->getMs = bench::SpreadOf(EveryOther(t, 1)).median;
}

Side Program(int rounds) {
    Side s;
    const std::string trace = bench::TempTracePath();
    sim::SimProcess sensor;
    if (!StartSensor(trace, &sensor)) return s;
    LinkKind = kLinkKindTcp;
    std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
    TcpPort = sensor.tcpPort;
    ConnectTcp();
    if (TcpConnected == 1) {
        std::vector<double> sendClick, getClick, sendCpu, getCpu;
        for (int i = 0; i < rounds; ++i) {
            double cpu = bench::CpuSeconds(), t0 = Timer();
            CBF_ButtonSend(hMAINP, MAINP_SEND, EVENT_COMMIT, 0, 0);
            sendClick.push_back(1000.0 * (Timer() - t0));
            sendCpu.push_back(1000.0 * (bench::CpuSeconds() - cpu));
            cpu = bench::CpuSeconds();
            t0 = Timer();
            CBF_ButtonGet(hMAINP, MAINP_GET, EVENT_COMMIT, 0, 0);
            getClick.push_back(1000.0 * (Timer() - t0));
            getCpu.push_back(1000.0 * (bench::CpuSeconds() - cpu));
        }
        DisconnectFromTCPServer(TcpHandle);
        TcpConnected = 0;
        FromTrace(trace, rounds, &s);
        s.ok = s.ok && LinkOk == 1;
        s.sendClickMs = bench::SpreadOf(sendClick).median;
        s.getClickMs = bench::SpreadOf(getClick).median;
        s.sendCpuMs = bench::SpreadOf(sendCpu).median;
        s.getCpuMs = bench::SpreadOf(getCpu).median;
    }
    sim::StopSimProcess(&sensor);
    unlink(trace.c_str());
    return s;
}

Side RawClient(int rounds) {
    Side s;
    const std::string trace = bench::TempTracePath();
    sim::SimProcess sensor;
    if (!StartSensor(trace, &sensor)) return s;
    char cmd[1024];
    std::snprintf(cmd, sizeof cmd, "'%s' --tcp %d --rounds %d --frames '%s'", gRawClient.c_str(),
                  sensor.tcpPort, rounds, gFramesPath.c_str());
    if (!bench::RunCommand(cmd).empty()) FromTrace(trace, rounds, &s);
    sim::StopSimProcess(&sensor);
    unlink(trace.c_str());
    return s;
}

// The requests of one SEND and one GET to RAM, for the bare client.
bool WriteFrames() {
    FILE* f = std::fopen(gFramesPath.c_str(), "wb");
    if (!f) return false;
    ReadParameterPanels();
    PackParameterBlock();
    BuildRequest(kCmdWriteParameters, 0, 0, 0);
    std::fwrite(TxFrame, kFrameBytes, 1, f);
    for (uint16_t r = 0; r < TeachRows; ++r) {
        BuildRequest(kCmdWriteTeachRow, r, 0, 0);
        std::fwrite(TxFrame, kFrameBytes, 1, f);
    }
    BuildRequest(kCmdReadParameters, 0, 0, 0);
    std::fwrite(TxFrame, kFrameBytes, 1, f);
    for (uint16_t r = 0; r < TeachRows; ++r) {
        BuildRequest(kCmdReadTeachRow, r, 0, 0);
        std::fwrite(TxFrame, kFrameBytes, 1, f);
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    int pairs = kDefaultPairs, rounds = kDefaultRounds;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--pairs") == 0)
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[++i]));
    }
    gSim = sim::SimProgramPath(argv[0]);
    gRawClient = bench::Beside(argv[0], "korvex-raw-client");
    gFramesPath = bench::TempTracePath();

    if (!bench::LoadProgramPanels(argc, argv)) return 1;
    UiTest_SetPopupScript(true);
    PlacePanels();
    DisplayPanel(hMAINP);
    DisplayPanel(hDATAP);
    TransferTarget = TargetRam;
    if (!WriteFrames()) {
        std::fprintf(stderr, "cannot write %s\n", gFramesPath.c_str());
        return 1;
    }

    Program(1); // warm-up: first paints, caches
    std::printf(
        "%d pairs (bare client, then the program) of %d rounds of SEND and GET to RAM, %d exchanges each;\n"
        "times from the first request to the %dth answer, as the sensor saw them; medians per run:\n",
        pairs, rounds, kExchanges, kExchanges);
    std::vector<double> sendRatio, getRatio, sendMs, getMs, rawMs, sendClick, getClick, sendCpu, getCpu;
    for (int i = 0; i < pairs; ++i) {
        const Side raw = RawClient(rounds);
        const Side prog = Program(rounds);
        if (!raw.ok || !prog.ok) {
            std::printf("  pair %d failed\n", i + 1);
            continue;
        }
        std::printf("  pair %d: bare SEND %.3f ms, GET %.3f ms; program SEND %.3f ms, GET %.3f ms "
                    "(clicks %.3f / %.3f ms)\n",
                    i + 1, raw.sendMs, raw.getMs, prog.sendMs, prog.getMs, prog.sendClickMs, prog.getClickMs);
        sendRatio.push_back(prog.sendMs / raw.sendMs);
        getRatio.push_back(prog.getMs / raw.getMs);
        sendMs.push_back(prog.sendMs);
        getMs.push_back(prog.getMs);
        rawMs.push_back(raw.sendMs);
        sendClick.push_back(prog.sendClickMs);
        getClick.push_back(prog.getClickMs);
        sendCpu.push_back(prog.sendCpuMs);
        getCpu.push_back(prog.getCpuMs);
    }
    std::printf("summary:\n");
    bench::PrintSpread("SEND to RAM / bare client", sendRatio, " x");
    bench::PrintSpread("GET from RAM / bare client", getRatio, " x");
    bench::PrintSpread("SEND to RAM, first request to last answer", sendMs, " ms");
    bench::PrintSpread("GET from RAM, first request to last answer", getMs, " ms");
    bench::PrintSpread("bare client, the 32 requests of a SEND", rawMs, " ms");
    bench::PrintSpread("SEND click, whole callback", sendClick, " ms");
    bench::PrintSpread("GET click, whole callback", getClick, " ms");
    bench::PrintSpread("SEND CPU of the program", sendCpu, " ms");
    bench::PrintSpread("GET CPU of the program", getCpu, " ms");
    unlink(gFramesPath.c_str());
    return 0;
}
