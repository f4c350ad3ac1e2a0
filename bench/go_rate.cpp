// GO against korvex-sim over TCP loopback, compared in the same run with a bare
// client that does only request, answer and the 10 ms pause.
//
//   bench_go_rate [--seconds S]        S seconds each for the bare client and GO (default 10)
//   bench_go_rate --rss-minutes M      GO for M minutes; RSS after 1 minute and at the end
//
// Reports frames per second of both and their ratio, CPU time of this process
// per frame (the sensor runs in its own process), and RSS.
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "shell/startup.h"
#include "sim_process.h"
#include "ui/panels.h"
#include "ui/tcp.h"
#include "ui/ui.h"

namespace {

constexpr int kCyclePauseMs = 10;
constexpr double kRssFirstSampleS = 60.0;

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double RssMb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

// Data answers the sensor has sent so far, from its trace.
long DataAnswers(const std::string& trace) {
    std::ifstream f(trace);
    std::string line;
    long n = 0;
    while (std::getline(f, line))
        if (line.find("ANSWER") != std::string::npos && line.find("cmd   5 ") != std::string::npos) ++n;
    return n;
}

struct Phase {
    double seconds;
    double cpu;
    long frames;
};

Phase BareClient(double seconds, const std::string& trace) {
    const long before = DataAnswers(trace);
    const double cpu0 = CpuSeconds();
    const double t0 = Timer();
    while (Timer() - t0 < seconds) {
        BuildRequest(kCmdReadData, 0, 0, 0);
        DataTransaction();
        if (BytesOutstanding != 0) break;
        UnpackAnswerWords();
        Sleep(kCyclePauseMs);
    }
    return {Timer() - t0, CpuSeconds() - cpu0, DataAnswers(trace) - before};
}

double gRssAtFirstSample = -1;

Phase Go(double seconds, const std::string& trace) {
    const long before = DataAnswers(trace);
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [] { RunFlag = 0; });
    stop.start(static_cast<int>(seconds * 1000));
    QTimer rss;
    rss.setSingleShot(true);
    QObject::connect(&rss, &QTimer::timeout, [] { gRssAtFirstSample = RssMb(); });
    if (seconds > kRssFirstSampleS) rss.start(static_cast<int>(kRssFirstSampleS * 1000));
    const double cpu0 = CpuSeconds();
    const double t0 = Timer();
    RunAcquisition();
    return {Timer() - t0, CpuSeconds() - cpu0, DataAnswers(trace) - before};
}

void Print(const char* name, const Phase& p) {
    std::printf("%-12s %6ld frames in %6.2f s: %7.2f frames/s, CPU %.3f ms per frame\n", name, p.frames,
                p.seconds, p.frames / p.seconds, 1000.0 * p.cpu / (p.frames ? p.frames : 1));
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    double rssMinutes = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--rss-minutes") == 0)
            rssMinutes = std::atof(argv[++i]);
    }
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    char tracePath[] = "/tmp/korvex-bench-trace-XXXXXX";
    int fd = mkstemp(tracePath);
    if (fd >= 0) close(fd);
    sim::SimProcess sensor;
    if (sim::StartSimProcess(sim::SimProgramPath(argv[0]), {"--tcp", "0", "--trace", tracePath}, &sensor) !=
        0) {
        std::fprintf(stderr, "korvex-sim did not start\n");
        return 1;
    }

    InitUserInterface(argc, argv);
    char dir[260] = "";
    GetProjectDir(dir, sizeof dir);
    char uir[300];
    JoinPath(uir, sizeof uir, dir, kResourceFile);
    if (LoadAllPanels(uir) < 0) {
        std::fprintf(stderr, "cannot load %s\n", uir);
        sim::StopSimProcess(&sensor);
        return 1;
    }
    PlacePanels();
    DisplayPanel(hDATAP);
    DisplayPanel(hMAINP);

    LinkKind = 1;
    std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
    TcpPort = sensor.tcpPort;
    ConnectTcp();
    if (TcpConnected != 1) {
        std::fprintf(stderr, "no connection to korvex-sim on port %d\n", sensor.tcpPort);
        sim::StopSimProcess(&sensor);
        return 1;
    }

    int status = 0;
    if (rssMinutes > 0) {
        Phase go = Go(rssMinutes * 60.0, tracePath);
        Print("GO", go);
        const double rssEnd = RssMb();
        std::printf("RSS after 1 minute %.1f MB, after %.0f minutes %.1f MB, growth %.2f MB\n",
                    gRssAtFirstSample, rssMinutes, rssEnd, rssEnd - gRssAtFirstSample);
    } else {
        Go(1.0, tracePath); // warm-up: first replots, caches
        Phase bare = BareClient(seconds, tracePath);
        Phase go = Go(seconds, tracePath);
        Print("bare client", bare);
        Print("GO", go);
        const double ratio = (go.frames / go.seconds) / (bare.frames / bare.seconds);
        std::printf("GO / bare frames per second: %.3f (goal >= 0.97)\n", ratio);
        std::printf("GO CPU beyond the bare client: %.3f ms per frame\n",
                    1000.0 * (go.cpu / go.frames - bare.cpu / bare.frames));
        std::printf("RSS %.1f MB\n", RssMb());
    }

    DisconnectFromTCPServer(TcpHandle);
    sim::StopSimProcess(&sensor);
    unlink(tracePath);
    return status;
}
