// GO against korvex-sim, over TCP loopback and over a pseudo-terminal, compared
// with a bare client (korvex-raw-client: request, answer, 10 ms sleep; plain
// sockets or termios in a process of its own). Each run has a simulated sensor
// process of its own; bare client and GO alternate in pairs. Then the CPU of an
// answer wait that runs into its 3.0 s time-out against a silent sensor.
//
//   bench_go_rate [--pairs P] [--seconds S]   P pairs of S seconds each (default 5 and 5)
//   bench_go_rate --rss-minutes M             GO for M minutes; RSS after 1 minute and at the end
//   --hidden                                  panels not shown: GO without any painting
//
// With a display (e.g. under xvfb-run) the panels are shown in a real window,
// else offscreen. CPU per frame is this process's (the program's) processor time.
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "shell/startup.h"
#include "sim_process.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"

namespace {

constexpr double kRssFirstSampleS = 60.0;
constexpr double kWarmUpS = 1.0;
constexpr int kBenchComPort = 20;
constexpr uint16_t kBaud115200 = 4;

double RssMb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

struct Run {
    double seconds = 0;
    double cpu = 0;
    long frames = 0;
    bool ok = false;
    double Fps() const { return seconds > 0 ? frames / seconds : 0; }
    double CpuMsPerFrame() const { return frames > 0 ? 1000.0 * cpu / frames : 0; }
};

std::string gSim, gRawClient, gRequestHex;

bool StartSensor(bool pty, std::vector<std::string> extra, sim::SimProcess* p) {
    std::vector<std::string> args =
        pty ? std::vector<std::string>{"--pty"} : std::vector<std::string>{"--tcp", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (sim::StartSimProcess(gSim, args, p) == 0) return true;
    std::fprintf(stderr, "korvex-sim did not start\n");
    return false;
}

bool ConnectLink(bool pty, const sim::SimProcess& sensor) {
    if (pty) {
        LinkKind = kLinkKindRs232;
        ComPort = kBenchComPort;
        BaudCode = kBaud115200;
        SetComPortDevice(kBenchComPort, sensor.firstLine.c_str());
        OpenSerialPort();
        return OpenResult >= 0;
    }
    LinkKind = kLinkKindTcp;
    std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
    TcpPort = sensor.tcpPort;
    ConnectTcp();
    return TcpConnected == 1;
}

void DisconnectLink(bool pty) {
    if (pty) {
        CloseCom(kBenchComPort);
    } else if (TcpConnected == 1) {
        DisconnectFromTCPServer(TcpHandle);
        TcpConnected = 0;
    }
}

double gRssAtFirstSample = -1;

// GO for the given time; frames counted by the sensor.
Run Go(bool pty, double seconds) {
    Run r;
    sim::SimProcess sensor;
    const std::string trace = bench::TempTracePath();
    if (!StartSensor(pty, {"--trace", trace}, &sensor)) return r;
    if (ConnectLink(pty, sensor)) {
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [] { RunFlag = 0; });
        stop.start(static_cast<int>(seconds * 1000));
        QTimer rss;
        rss.setSingleShot(true);
        QObject::connect(&rss, &QTimer::timeout, [] { gRssAtFirstSample = RssMb(); });
        if (seconds > kRssFirstSampleS) rss.start(static_cast<int>(kRssFirstSampleS * 1000));
        const double cpu0 = bench::CpuSeconds();
        const double t0 = Timer();
        RunAcquisition();
        r.seconds = Timer() - t0;
        r.cpu = bench::CpuSeconds() - cpu0;
        r.frames = bench::DataAnswers(trace);
        r.ok = r.frames > 0;
        DisconnectLink(pty);
    } else {
        std::fprintf(stderr, "no connection to korvex-sim\n");
    }
    sim::StopSimProcess(&sensor);
    unlink(trace.c_str());
    return r;
}

Run RawClient(bool pty, double seconds) {
    Run r;
    sim::SimProcess sensor;
    if (!StartSensor(pty, {}, &sensor)) return r;
    char cmd[1024];
    std::snprintf(cmd, sizeof cmd, "'%s' %s '%s' --go %.3f --request %s", gRawClient.c_str(),
                  pty ? "--pty" : "--tcp",
                  pty ? sensor.firstLine.c_str() : std::to_string(sensor.tcpPort).c_str(), seconds,
                  gRequestHex.c_str());
    const std::string out = bench::RunCommand(cmd);
    r.ok = std::sscanf(out.c_str(), "frames %ld seconds %lf cpu %lf", &r.frames, &r.seconds, &r.cpu) == 3;
    if (!r.ok) std::fprintf(stderr, "the bare client failed: %s\n", cmd);
    sim::StopSimProcess(&sensor);
    return r;
}

void PairedRuns(bool pty, int pairs, double seconds) {
    const char* name = pty ? "pty" : "TCP";
    Go(pty, kWarmUpS); // first replots, caches
    std::vector<double> ratio, goCpu, rawCpu;
    std::printf("%s, %d pairs of %.1f s (bare client, then GO):\n", name, pairs, seconds);
    for (int i = 0; i < pairs; ++i) {
        const Run raw = RawClient(pty, seconds);
        const Run go = Go(pty, seconds);
        if (!raw.ok || !go.ok) {
            std::printf("  pair %d failed\n", i + 1);
            continue;
        }
        std::printf(
            "  pair %d: bare %7.2f frames/s, CPU %.3f ms/frame; GO %7.2f frames/s, CPU %.3f ms/frame; "
            "ratio %.3f\n",
            i + 1, raw.Fps(), raw.CpuMsPerFrame(), go.Fps(), go.CpuMsPerFrame(), go.Fps() / raw.Fps());
        ratio.push_back(go.Fps() / raw.Fps());
        goCpu.push_back(go.CpuMsPerFrame());
        rawCpu.push_back(raw.CpuMsPerFrame());
    }
    std::printf("%s summary:\n", name);
    bench::PrintSpread("GO / bare frames per second", ratio, "  ");
    bench::PrintSpread("CPU per GO frame, program", goCpu, " ms");
    bench::PrintSpread("CPU per frame, bare client", rawCpu, " ms");
}

// One data exchange against a silent sensor: the wait runs into its time-out.
void SilentWait(bool pty) {
    sim::SimProcess sensor;
    if (!StartSensor(pty, {"--silent"}, &sensor)) return;
    if (ConnectLink(pty, sensor)) {
        BuildRequest(kCmdReadData, 0, 0, 0);
        const long wake0 = bench::ThreadWakeups();
        const double wall0 = Timer(), cpu0 = bench::CpuSeconds();
        DataTransaction();
        const double wall = Timer() - wall0, cpu = bench::CpuSeconds() - cpu0;
        const long wakes = bench::ThreadWakeups() - wake0;
        std::printf("%s time-out wait: %.4f s wall, CPU %.4f s = %.2f %% of a core, %.0f wake-ups per second "
                    "(answer missing: %d bytes)\n",
                    pty ? "pty" : "TCP", wall, cpu, 100.0 * cpu / wall, wakes / wall,
                    pty ? kFrameBytes - BytesReceived : BytesOutstanding);
        DisconnectLink(pty);
    }
    sim::StopSimProcess(&sensor);
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    double rssMinutes = 0;
    int pairs = 5;
    bool hidden = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--hidden") == 0) hidden = true;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--pairs") == 0)
            pairs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rss-minutes") == 0)
            rssMinutes = std::atof(argv[++i]);
    }
    gSim = sim::SimProgramPath(argv[0]);
    gRawClient = bench::Beside(argv[0], "korvex-raw-client");

    if (!bench::LoadProgramPanels(argc, argv)) return 1;
    PlacePanels();
    DisplayPanel(hDATAP);
    if (!hidden) DisplayPanel(hMAINP);
    std::printf("platform %s, panels %s\n",
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "xcb",
                hidden ? "hidden" : "shown");

    BuildRequest(kCmdReadData, 0, 0, 0);
    gRequestHex = bench::Hex(TxFrame, kFrameBytes);

    if (rssMinutes > 0) {
        const Run go = Go(false, rssMinutes * 60.0);
        const double rssEnd = RssMb();
        std::printf("GO %ld frames in %.1f s; RSS after 1 minute %.1f MB, after %.0f minutes %.1f MB, growth "
                    "%.2f MB\n",
                    go.frames, go.seconds, gRssAtFirstSample, rssMinutes, rssEnd, rssEnd - gRssAtFirstSample);
        return 0;
    }
    PairedRuns(false, pairs, seconds);
    PairedRuns(true, pairs, seconds);
    SilentWait(false);
    SilentWait(true);
    std::printf("RSS %.1f MB\n", RssMb());
    return 0;
}
